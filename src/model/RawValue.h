#pragma once

#include <QString>

#include <array>
#include <optional>
#include <utility>

// Stored enumerations name their words once, in case order, in a RawValues<E> specialisation:
//   template <> struct RawValues<ThenAction> { static constexpr std::array table{ std::pair{ThenAction::none, "none"},
//   ... }; };
template <typename E> struct RawValues;

template <typename E> QString rawValue(E value)
{
    for (const auto& [e, word] : RawValues<E>::table) {
        if (e == value)
            return QString::fromUtf8(word);
    }
    return {};
}

// Exact, case-sensitive.
template <typename E> std::optional<E> fromRawValue(const QString& word)
{
    for (const auto& [e, w] : RawValues<E>::table) {
        if (word == QLatin1String(w))
            return e;
    }
    return std::nullopt;
}

template <typename E> constexpr auto allCases()
{
    std::array<E, RawValues<E>::table.size()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i)
        cases[i] = RawValues<E>::table[i].first;
    return cases;
}
