#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace Trel {

// A heap cell holding the current address of an object whose storage may move
// or be reused. The generation changes whenever the cell stops reaching the
// object it reached, so a handle taken earlier can tell that its object is
// gone even after the cell serves a new occupant.
template <class T> struct HandleCell {
    T* object = nullptr;
    uint32_t generation = 0;

    // Handles taken before either call read null from then on.
    void Clear() {
        object = nullptr;
        ++generation;
    }
    void Rearm(T* next) {
        object = next;
        ++generation;
    }
};

// A handle: a cell and the generation it was taken at. It reads null once its
// object is gone, and never reaches a later occupant of the same cell.
template <class T> class Handlet {
  public:
    Handlet() = default;
    explicit Handlet(HandleCell<T>* cell) : cell_(cell), generation_(cell ? cell->generation : 0) {}
    Handlet(HandleCell<T>* cell, uint32_t generation) : cell_(cell), generation_(generation) {}

    T* Get() const { return cell_ && cell_->generation == generation_ ? cell_->object : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    HandleCell<T>* Cell() const { return cell_; }
    uint32_t Generation() const { return generation_; }

    friend bool operator==(const Handlet& a, const Handlet& b) {
        return a.cell_ == b.cell_ && a.generation_ == b.generation_;
    }

  private:
    HandleCell<T>* cell_ = nullptr;
    uint32_t generation_ = 0;
};

// Owns cells for objects that come and go one at a time. A released cell is
// kept for the next object (with a new generation), so cells are neither
// leaked nor freed while a stale handle may still read them.
template <class T> class CellRecycler {
  public:
    HandleCell<T>* Acquire(T* object) {
        HandleCell<T>* cell;
        if (free_.empty()) {
            cell = &cells_.emplace_back();
        } else {
            cell = free_.back();
            free_.pop_back();
        }
        cell->object = object;
        return cell;
    }

    // The cell stops reaching its object; handles taken before read null.
    void Release(HandleCell<T>* cell) {
        if (!cell || !cell->object)
            return;
        cell->Clear();
        free_.push_back(cell);
    }

    size_t CellCount() const { return cells_.size(); }

  private:
    std::deque<HandleCell<T>> cells_;
    std::vector<HandleCell<T>*> free_;
};

} // namespace Trel
