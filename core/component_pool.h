#pragma once

#include "core/position_iterator.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace Trel {

// The components of one native type, made in blocks of many. A walk over the
// pool reads memory in order (a deque of objects this large would give each
// its own allocation), and an element keeps its address until the pool is
// cleared.
template <class T> class ComponentPool {
  public:
    static constexpr size_t blockSize = 256;

    ComponentPool() = default;
    ~ComponentPool() { clear(); }
    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t at) { return At(at); }
    const T& operator[](size_t at) const { return At(at); }
    PositionIterator<ComponentPool, T> begin() { return {*this, 0}; }
    PositionIterator<ComponentPool, T> end() { return {*this, size_}; }
    PositionIterator<ComponentPool, const T> begin() const { return {*this, 0}; }
    PositionIterator<ComponentPool, const T> end() const { return {*this, size_}; }

    // A default-made element at the end.
    T& emplace_back() {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        if (size_ == blocks_.size() * blockSize)
            blocks_.emplace_back(new std::byte[sizeof(T) * blockSize]);
        T* made = new (Place(size_)) T();
        ++size_;
        return *made;
    }

    // Destroys every element and gives the blocks back.
    void clear() {
        for (size_t i = 0; i < size_; ++i)
            At(i).~T();
        size_ = 0;
        blocks_.clear();
    }

    // What the walks reach elements through.
    T& At(size_t at) const { return *std::launder(static_cast<T*>(Place(at))); }

  private:
    void* Place(size_t at) const {
        return blocks_[at / blockSize].get() + sizeof(T) * (at % blockSize);
    }

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    size_t size_ = 0;
};

} // namespace Trel
