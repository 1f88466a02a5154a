#pragma once

#include <QDateTime>

// One reading of the two clocks a run goes by: the wall clock for what the user sees (the start,
// the end shown, an until-time end) and the elapsed clock, which setting the wall clock never
// moves, for how long the run lasts.
struct ClockReading {
    QDateTime wall;
    qint64 elapsedMs = 0;
};
