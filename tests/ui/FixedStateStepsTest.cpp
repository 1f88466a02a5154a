// When a window of a fixed size is freed, put back and fixed again, for the orders in which
// compositors answer a maximize.
#include "ui/FixedStateSteps.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace {

using Step = FixedStateSteps::Step;

// The program or the user asks for these states; nothing has been granted yet.
struct Requested {
    Qt::WindowStates states;
};
// The states that the window is now reported to have.
struct Applied {
    Qt::WindowStates states;
};
// The time allowed for an answer is over.
struct WaitedLong {};
using Event = std::variant<Requested, Applied, WaitedLong>;

// One event and the step that it must lead to.
struct Expected {
    Event event;
    Step step;
};

// Hands the event to the matching method. WaitedLong is what remains after the two checks, so a
// new kind of event needs a check of its own.
Step take(FixedStateSteps& steps, const Event& event)
{
    if (const auto* requested = std::get_if<Requested>(&event))
        return steps.requested(requested->states);
    if (const auto* applied = std::get_if<Applied>(&event))
        return steps.applied(applied->states);
    return steps.waitedLong();
}

constexpr Qt::WindowStates none = Qt::WindowNoState;
constexpr Qt::WindowStates active = Qt::WindowActive;
constexpr Qt::WindowStates maximized = Qt::WindowMaximized;

} // namespace

// A request for maximized or full screen loosens the window, the granted state is put back, and
// the first answer without it fixes the size again. An answer without the state before the grant
// changes nothing; if no grant follows, WaitedLong fixes the window. After the grant WaitedLong is
// ignored, because the answer to the put back is still to come.
TEST(FixedStateStepsTest, TheWindowStaysFreeFromTheRequestUntilTheStateWasGrantedAndTakenBack)
{
    const struct {
        const char* name;
        std::vector<Expected> steps;
    } cases[] = {
        {"granted at once",
         {{Requested{maximized}, Step::loosen}, {Applied{maximized}, Step::putBack}, {Applied{none}, Step::fix}}},
        {"the click's activation answered first",
         {{Requested{maximized | active}, Step::loosen},
          {Applied{active}, Step::keep},
          {Applied{maximized | active}, Step::putBack},
          {Applied{active}, Step::fix}}},
        {"another maximized answer after the put back",
         {{Requested{maximized}, Step::loosen},
          {Applied{maximized}, Step::putBack},
          {Applied{maximized | active}, Step::putBack},
          {Applied{none}, Step::fix}}},
        {"maximized by the compositor alone", {{Applied{maximized}, Step::putBack}, {Applied{none}, Step::fix}}},
        {"full screen",
         {{Requested{Qt::WindowFullScreen}, Step::loosen},
          {Applied{Qt::WindowFullScreen}, Step::putBack},
          {Applied{none}, Step::fix}}},
        {"let pass", {{Requested{maximized}, Step::loosen}, {Applied{none}, Step::keep}, {WaitedLong{}, Step::fix}}},
        {"the wait ends after the answer",
         {{Requested{maximized}, Step::loosen},
          {Applied{maximized}, Step::putBack},
          {WaitedLong{}, Step::keep},
          {Applied{none}, Step::fix}}},
        {"asked twice", {{Requested{maximized}, Step::loosen}, {Requested{maximized}, Step::keep}}},
        {"other states",
         {{Requested{Qt::WindowMinimized}, Step::keep}, {Applied{active}, Step::keep}, {WaitedLong{}, Step::keep}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, since the step depends on the events before it.
        FixedStateSteps steps;
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(take(steps, c.steps[i].event), c.steps[i].step) << "event " << i;
    }
}
