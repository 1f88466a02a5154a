/*
 * Stacks the setup screen: a header, a scrolling middle with four sections, and the footer, each
 * built on the same model. The parts are not wired to one another here; model signals drive the
 * screen's own reactions, which select the matching way of ending and disable the screen while the
 * model is busy. A height limit for the whole screen is turned into one for the middle by taking
 * off the two bars.
 */
#include "views/SetupView.h"

#include "engine/AppModel.h"
#include "model/DurationOption.h"
#include "presets/PresetsSection.h"
#include "services/Notifier.h"
#include "services/SystemWatch.h"
#include "ui/Layout.h"
#include "ui/ScrollColumn.h"
#include "views/BehaviorSection.h"
#include "views/DurationSection.h"
#include "views/Header.h"
#include "views/OtherChoiceSection.h"
#include "views/SetupFooter.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int sectionSpacing = 18;
constexpr int contentTop = 4;
constexpr int contentBottom = 14;

int barHeight(const QWidget* bar)
{
    // A size hint may be smaller than a minimum set on the bar: a hint of 40 with a minimum of 52
    // counts as 52.
    return std::max(bar->sizeHint().height(), bar->minimumHeight());
}

} // namespace

SetupView::SetupView(AppModel& model, const ScreenServices& services, QWidget* parent)
    : QWidget(parent), m_model(model), m_header(new Header(model, services.samples)),
      m_presets(new PresetsSection(model)), m_durations(new DurationSection(model)),
      m_other(new OtherChoiceSection(model)), m_behavior(new BehaviorSection(model, services.watch, services.notifier)),
      m_footer(new SetupFooter(model))
{
    auto* middle = new QWidget;
    auto* content = new QVBoxLayout(middle);
    content->setContentsMargins(Layout::margin, contentTop, Layout::margin, contentBottom);
    content->setSpacing(sectionSpacing);
    for (QWidget* section : {static_cast<QWidget*>(m_presets), static_cast<QWidget*>(m_durations),
                             static_cast<QWidget*>(m_other), static_cast<QWidget*>(m_behavior)})
        content->addWidget(section);
    // Takes the spare height, so the sections stay together at the top.
    content->addStretch(1);
    m_middle = new ScrollColumn(middle);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_middle, 1);
    column->addWidget(m_footer);
    // Must come after m_middle is created, since setHeightLimit dereferences it.
    setHeightLimit(Layout::windowHeight);

    connectReactions();
    // The signal reports only later changes, so the present state is applied by hand.
    busyChanged();
}

// A changed until time, typed length or picked application chooses its way of ending; the
// screen's first showing changes nothing. They only act while the screen is the one shown.
void SetupView::connectReactions()
{
    const auto choose = [this](const QString& choice) {
        if (m_model.phase() == Phase::setup)
            m_model.setChoice(choice);
    };
    connect(&m_model, &AppModel::untilTimeChanged, this, [choose] { choose(OtherChoice::until); });
    connect(&m_model, &AppModel::customTextChanged, this, [choose] { choose(OtherChoice::custom); });
    // A cleared process ID leaves the choice as it is; only a set one selects watching.
    connect(&m_model, &AppModel::watchPIDChanged, this, [this, choose] {
        if (m_model.watchPID())
            choose(OtherChoice::watch);
    });
    connect(&m_model, &AppModel::busyMessageChanged, this, &SetupView::busyChanged);
}

// The header and the footer stay whole; the middle gets what is left and scrolls beyond it.
void SetupView::setHeightLimit(int limit)
{
    m_limit = limit;
    // Passed as a function so that the bars are measured when it is called, not now. With a limit
    // of 700, a header of 60 and a footer of 110, the middle may take 530.
    m_middle->setHeightLimit([this] { return m_limit - barHeight(m_header) - barHeight(m_footer); });
    updateGeometry();
}

void SetupView::busyChanged()
{
    // Disabling a widget disables its children too, so this one call covers every section and both
    // bars.
    setEnabled(!m_model.isBusy());
}

void SetupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // only a show made by the program refreshes the list.
    if (!event->spontaneous())
        m_model.refreshRunningApps();
}
