#pragma once

#include "platform/IdleSource.h"

// An idle time that the test sets.
class FakeIdleSource : public IdleSource {
public:
    std::optional<double> seconds() override
    {
        ++reads;
        return value;
    }

    std::optional<double> value = 0.0;
    int reads = 0;
};
