/*
 * Store and Slot map between handles and entries of the device's per-type tables. Store fills a
 * released index of the same type before growing a table. Slot reports and returns null for a
 * handle of the wrong type or out of range.
 */
#pragma once

// The device's table access, shared by the device's own sources only.

#include "graphics/graphics_device.h"

namespace Trel {

template <class T>
void GraphicsDevice::Store(std::vector<T>& table, GraphicsHandle& handle, int32_t type, T value) {
    GraphicsHandle taken;
    if (TakeFreeHandle(taken, type)) {
        table[static_cast<size_t>(taken.index)] = std::move(value);
        handle = taken;
        return;
    }
    table.push_back(std::move(value));
    // Appended entries take the last index: a table's third entry gets index 2.
    handle = {type, static_cast<int32_t>(table.size() - 1)};
}

template <class T>
T* GraphicsDevice::Slot(std::vector<T>& table, GraphicsHandle handle, int32_t type,
                        const std::string& message) {
    if (handle.type != type || handle.index < 0 ||
        static_cast<size_t>(handle.index) >= table.size()) {
        ReportError(message);
        return nullptr;
    }
    return &table[static_cast<size_t>(handle.index)];
}

} // namespace Trel
