#pragma once

#include <cstddef>

namespace Trel {

// Walks a list by position, through the list's At. An element added during a
// walk leaves it valid and is not reached by it.
template <class List, class E> class PositionIterator {
  public:
    PositionIterator(const List& list, size_t at) : list_(&list), at_(at) {}
    E& operator*() const { return list_->At(at_); }
    PositionIterator& operator++() {
        ++at_;
        return *this;
    }
    bool operator!=(const PositionIterator& other) const { return at_ != other.at_; }

  private:
    const List* list_;
    size_t at_;
};

} // namespace Trel
