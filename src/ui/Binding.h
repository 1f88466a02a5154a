#pragma once

#include <functional>

// A two-way binding: where a control reads its value and where it writes a new one. The control
// keeps no copy; whoever owns the value tells the control to refresh when it changes.
template <typename T> struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};
