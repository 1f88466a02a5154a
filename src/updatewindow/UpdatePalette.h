#pragma once

#include "ui/ColorPair.h"

#include <QColor>
#include <QFont>

#include <optional>

// The update window's accent in the light and the dark appearance.
struct UpdateTint {
    quint32 light = 0;
    quint32 dark = 0;
};

// The update window's own colours, for one appearance; the shared design colours are not used.
struct Palette {
    QColor ground;     // the whole view and the window
    QColor surface;    // the release-notes box
    QColor hover;      // progress track, secondary buttons
    QColor line;       // divider between release-note sections
    QColor ink;        // text
    QColor sub;        // secondary text, quiet buttons
    QColor accent;     // progress, main buttons
    QColor accentInk;  // text of main buttons
    QColor ok;         // the check mark
    QColor danger;     // headline of a failure
    QColor dangerSoft; // fill of the failure box

    // The dark palette for the dark appearance, the light one otherwise; the tint, when there is
    // one, gives the accent.
    static Palette of(Appearance scheme, const std::optional<UpdateTint>& tint = std::nullopt);

    // The desktop's font at a size in points (the window's unit) and a weight.
    static QFont font(int points, QFont::Weight weight = QFont::Normal);
};
