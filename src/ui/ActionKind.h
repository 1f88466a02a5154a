#pragma once

#include "ui/ColorPair.h"

#include <QFont>

#include <optional>

// The kinds of the application's one button look.
enum class ActionKind { primary, sub, stop, small, ghost, raised, raisedSmall };

// How a kind draws: its label, padding, height and fills.
struct ActionLook {
    QFont font;
    ColorPair labelColor;
    int horizontalPadding = 14;
    int height = 36;
    std::optional<ColorPair> fill; // none: clear
    ColorPair hoverFill;
    qreal hoverOpacity = 1; // applied to hoverFill

    static ActionLook of(ActionKind kind);
};

// Opacity of a whole button: disabled, pressed, or neither.
qreal actionOpacity(bool enabled, bool pressed);
