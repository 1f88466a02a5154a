#pragma once

#include "ui/ColorPair.h"

#include <QColor>
#include <QFont>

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

    // The dark palette for the dark appearance, the light one otherwise; the update prompt's tint,
    // when one is set, gives the accent.
    static Palette of(Appearance scheme);

    // The desktop's font at a size in points (the window's unit) and a weight.
    static QFont font(int points, QFont::Weight weight = QFont::Normal);
};
