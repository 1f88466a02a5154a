#pragma once

#include <Qt>

// What a window of a fixed size does as a maximized or full-screen state is asked for and as the
// compositor applies states. The compositor's answers come among others: the click on the title
// bar's button also activates the window, and weston's configure for that can arrive after the
// request and before the maximized one. So the window stays free from the request until the state
// has been granted and taken back, or until the compositor has let the request pass.
class FixedStateSteps {
public:
    // The states that a window of a fixed size cannot hold.
    static constexpr Qt::WindowStates taken = Qt::WindowMaximized | Qt::WindowFullScreen;

    enum class Step {
        keep,    // nothing to do
        loosen,  // free the window to take the size the compositor gives
        putBack, // free it if it is not, and ask for the state to be taken back
        fix,     // the window is back: fixed again
    };

    Step requested(Qt::WindowStates states);
    Step applied(Qt::WindowStates states);
    // No answer to the request came in time: the compositor let it pass.
    Step waitedLong();

private:
    enum class Phase { fixed, asked, granted };

    Phase m_phase = Phase::fixed;
};
