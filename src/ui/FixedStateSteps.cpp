/*
 * Moves between fixed, asked and granted, and tells the caller what to do at each event; it
 * touches no window itself.
 */
#include "ui/FixedStateSteps.h"

FixedStateSteps::Step FixedStateSteps::requested(Qt::WindowStates states)
{
    if (!(states & taken) || m_phase != Phase::fixed)
        return Step::keep;
    m_phase = Phase::asked;
    return Step::loosen;
}

FixedStateSteps::Step FixedStateSteps::applied(Qt::WindowStates states)
{
    if (states & taken) {
        // Reached from the fixed phase too, when the state comes without a request.
        m_phase = Phase::granted;
        return Step::putBack;
    }
    if (m_phase != Phase::granted)
        return Step::keep;
    m_phase = Phase::fixed;
    return Step::fix;
}

FixedStateSteps::Step FixedStateSteps::waitedLong()
{
    // A timeout after the grant changes nothing.
    if (m_phase != Phase::asked)
        return Step::keep;
    m_phase = Phase::fixed;
    return Step::fix;
}
