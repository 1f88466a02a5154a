/*
 * Holds one screen at a time in a layout without margins and swaps it when the model's phase
 * changes. The constructor makes the first screen directly, and showPhase() makes the later ones,
 * both through makeScreen(). The height limit is kept here, so it outlasts the setup screen it
 * applies to.
 */
#include "shell/RootView.h"

#include "engine/AppModel.h"
#include "ui/Layout.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/UIType.h"
#include "views/FinishedView.h"
#include "views/RunningView.h"
#include "views/SetupView.h"

#include <QVBoxLayout>

#include <algorithm>

RootView::RootView(AppModel& model, const Services& services, QWidget* parent)
    : QWidget(parent), m_model(model), m_services(services)
{
    setFont(UIType::body());
    Themed::setColor(this, QPalette::Window, Theme::ground());
    Themed::setForeground(this, Theme::ink());
    setAutoFillBackground(true);
    setFixedWidth(Layout::windowWidth);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_shown = m_model.phase();
    m_screen = makeScreen(m_shown);
    m_layout->addWidget(m_screen);
    connect(&m_model, &AppModel::phaseChanged, this, &RootView::showPhase);
}

void RootView::showPhase()
{
    const Phase phase = m_model.phase();
    // A signal without a new phase keeps the screen, and with it whatever state its widgets hold.
    if (phase == m_shown && m_screen)
        return;
    m_shown = phase;
    QWidget* next = makeScreen(phase);
    if (m_screen) {
        delete m_layout->replaceWidget(m_screen, next); // the old screen's layout item is ours
        // Later: the old screen may be the sender of the change (a button's click).
        m_screen->hide();
        m_screen->deleteLater();
    } else {
        m_layout->addWidget(next);
    }
    m_screen = next;
    // Qt doesn't show a child by itself when it is added to a parent already visible.
    next->show();
}

void RootView::setHeightLimit(int limit)
{
    // Larger limits are cut to the window height, so two different ones above it count as the same
    // and the second returns early.
    limit = std::min(limit, Layout::windowHeight);
    if (limit == m_limit)
        return;
    m_limit = limit;
    // The cast gives null for the other screens; the limit then waits in m_limit until
    // makeScreen() builds a setup screen.
    if (auto* setup = qobject_cast<SetupView*>(m_screen.data()))
        setup->setHeightLimit(limit);
}

QWidget* RootView::makeScreen(Phase phase)
{
    // Each phase needs a case that sets this, as the pointer is used right after the switch.
    QWidget* screen = nullptr;
    switch (phase) {
    case Phase::setup:
        screen = new SetupView(m_model, m_services, this);
        static_cast<SetupView*>(screen)->setHeightLimit(m_limit);
        break;
    case Phase::running:
        screen = new RunningView(m_model, m_services, this);
        break;
    case Phase::finished:
        screen = new FinishedView(m_model, m_services.samples, this);
        break;
    }
    screen->setFixedWidth(Layout::windowWidth);
    return screen;
}
