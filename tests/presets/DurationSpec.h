#pragma once

#include "model/RunSpec.h"

// A fixed-duration run on the duration key.
inline RunSpec durationSpec(const QString& key)
{
    RunSpec spec;
    spec.durationKey = key;
    return spec;
}
