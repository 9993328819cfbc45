#include "core/native_types.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace Trel {
namespace {

// A row that takes a place another row holds, or a place without the
// function to run there, would silently reorder or skip a type.
TEST(NativeTypes, EveryPlaceInEveryWalkIsTakenOnceAndHasItsFunction) {
    std::set<std::pair<UpdateStage, int>> updates;
    std::set<int> clears;
    std::set<int> templates;
    for (const NativeType& type : NativeTypes()) {
        EXPECT_NE(type.registerType, nullptr);
        for (const StageUpdate& update : type.updates) {
            EXPECT_TRUE(updates.insert({update.stage, update.order}).second);
            EXPECT_NE(update.run, nullptr);
        }
        if (type.clearOrder > 0) {
            EXPECT_TRUE(clears.insert(type.clearOrder).second);
            EXPECT_NE(type.clearAll, nullptr);
        }
        EXPECT_EQ(type.templateOrder > 0, type.bindScript != nullptr);
        EXPECT_EQ(type.bindScript != nullptr, type.releaseScript != nullptr);
        if (type.templateOrder > 0) {
            EXPECT_TRUE(templates.insert(type.templateOrder).second);
        }
    }
}

} // namespace
} // namespace Trel
