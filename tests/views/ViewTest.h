#pragma once

#include "support/AppModelHarness.h"
#include "ui/WidgetShots.h"

// Views on a run controller of fakes, with the icon font and the light appearance.
class ViewTest : public AppModelHarness {
protected:
    void SetUp() override
    {
        AppModelHarness::SetUp();
        MaterialSymbols::registerFont();
        AppearanceState::shared().setAppearance(Appearance::light);
    }
};
