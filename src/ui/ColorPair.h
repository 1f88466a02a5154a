#pragma once

#include <QColor>

#include <optional>

// The two appearances every colour of the application is given for.
enum class Appearance { light, dark };

// The sRGB colour of a 24-bit value (bits above the low 24 are ignored) with the given alpha.
QColor hexColor(quint32 hex, qreal alpha = 1);

// A light and a dark member, resolved each time it is drawn, so a change of appearance repaints
// everything without rebuilding a view.
struct ColorPair {
    QColor light;
    QColor dark;

    static ColorPair pair(const QColor& light, const QColor& dark) { return {light, dark}; }

    // No best match (nullopt) draws the light member.
    QColor resolve(std::optional<Appearance> appearance) const;
    // In the application's current appearance.
    QColor now() const;
    // The resolved colour with its alpha multiplied by `opacity`.
    QColor now(qreal opacity) const;

    bool operator==(const ColorPair&) const = default;
};
