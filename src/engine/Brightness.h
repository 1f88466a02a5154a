#pragma once

#include <QString>

#include <optional>

class Backlight;
class QScreen;

// Display brightness by display identifier, from 0 to 1, through the backlights it is given. A
// built-in panel with a backlight is identified by that backlight (the first built-in screen by
// the preferred backlight, a second one by the next), so that an identifier written down at one
// launch names the same panel at the next; any other screen gets an identifier of its own that has
// no brightness.
class Brightness {
public:
    explicit Brightness(Backlight& backlight) : m_backlight(backlight) {}

    quint32 displayId(const QScreen& screen) const;

    // Absent when the display has no brightness control or its value cannot be read.
    std::optional<float> get(quint32 display) const;
    // Clamps value to 0...1; false when the display has no brightness control or setting failed.
    bool set(quint32 display, float value) const;

private:
    std::optional<QString> deviceOf(quint32 display) const;

    Backlight& m_backlight;
};
