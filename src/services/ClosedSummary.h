#pragma once

#include "services/ThermalReading.h"

#include <QMetaType>
#include <QtGlobal>

// One finished lid-closed stretch of a run: how long it lasted and how hot it got.
struct ClosedSummary {
    qint64 seconds = 0; // whole seconds, never negative
    ThermalReading max; // the highest of each temperature during the stretch; absent when never read

    bool operator==(const ClosedSummary&) const = default;
};

Q_DECLARE_METATYPE(ClosedSummary)
