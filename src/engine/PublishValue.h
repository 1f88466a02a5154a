#pragma once

#include <QObject>

#include <utility>

// Assigns a published value of `owner` and emits `changed` only when the value is new.
template <typename Owner, typename T, typename U>
void publishValue(Owner* owner, T& field, U&& value, void (Owner::*changed)())
{
    if (field == value)
        return;
    field = std::forward<U>(value);
    Q_EMIT(owner->*changed)();
}
