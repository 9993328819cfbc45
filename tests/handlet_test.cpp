/*
 * Checks that a recycled cell stops answering handles made before its release, and that a handle
 * reads the cell's current object.
 */
#include "core/handlet.h"

#include <gtest/gtest.h>

namespace Trel {
namespace {

TEST(Handlet, AReleasedCellServesTheNextObjectButNotOldHandles) {
    CellRecycler<int> cells;
    int first = 1, second = 2;
    HandleCell<int>* cell = cells.Acquire(&first);
    const Handlet<int> old(cell);
    EXPECT_EQ(old.Get(), &first);

    cells.Release(cell);
    EXPECT_EQ(old.Get(), nullptr);
    cells.Release(cell); // twice: still one free entry

    HandleCell<int>* reused = cells.Acquire(&second);
    EXPECT_EQ(reused, cell);
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_EQ(Handlet<int>(reused).Get(), &second);
    // The reused cell is taken again, so this Acquire makes a new cell and the recycler holds two.
    EXPECT_NE(cells.Acquire(&first), cell);
    EXPECT_EQ(cells.CellCount(), 2u);
}

TEST(Handlet, FollowsTheObjectWhenItMoves) {
    CellRecycler<int> cells;
    int a = 1, b = 2;
    HandleCell<int>* cell = cells.Acquire(&a);
    const Handlet<int> handle(cell);
    // Handles read the object through the cell, so writing the cell's pointer moves every handle
    // made from it.
    cell->object = &b;
    EXPECT_EQ(*handle, 2);
    EXPECT_FALSE(Handlet<int>());
}

} // namespace
} // namespace Trel
