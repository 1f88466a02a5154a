#pragma once

#include "platform/ColorSchemeSource.h"

// A desktop preference that the test sets.
class FakeColorScheme : public ColorSchemeSource {
public:
    bool prefersDark() const override { return dark; }

    void setPrefersDark(bool value)
    {
        dark = value;
        Q_EMIT changed();
    }

    bool dark = false;
};
