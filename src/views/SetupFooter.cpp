/*
 * Builds the bar at the bottom of the setup screen and keeps it current: a row of quick-start
 * buttons, each starting a preset's own spec, above a start bar describing what the model would
 * start now. State flows one way, from the model through refresh into labels and buttons; clicks
 * go back as start calls on the model. A refresh follows the connected model signals, each tick of
 * a one-second timer and the footer being shown again. The time handed to the model comes from a
 * replaceable clock shared by the whole process.
 */
#include "views/SetupFooter.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "model/UserPreset.h"
#include "ui/ActionButton.h"
#include "ui/BusyIndicator.h"
#include "ui/Layout.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A function-local static is built on first use and gives every footer the same clock. An empty
// function means no override, which is how footerNow falls back to the system time.
std::function<QDateTime()>& clockOverride()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime footerNow()
{
    return clockOverride() ? clockOverride()() : QDateTime::currentDateTime();
}

QFont titleFont()
{
    return UIType::system(20, QFont::DemiBold);
}

} // namespace

// The new clock is read at the next refresh; this call does not redraw a footer that already
// exists.
void SetupFooter::setClockForTesting(std::function<QDateTime()> clock)
{
    clockOverride() = std::move(clock);
}

SetupFooter::SetupFooter(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_shown(
                                           *this, [this] { followClock(true); }, [this] { followClock(false); })
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Both rows must exist before refresh runs below, because it dereferences the labels and
    // buttons they create.
    column->addWidget(makeQuickStartRow());
    column->addWidget(makeStartBar());

    // Every published value the summary reads.
    for (auto changed : {&AppModel::choiceChanged, &AppModel::untilTimeChanged, &AppModel::customTextChanged,
                         &AppModel::watchPIDChanged, &AppModel::runningAppsChanged, &AppModel::settingsChanged,
                         &AppModel::busyMessageChanged, &AppModel::lidGuardChanged, &AppModel::phaseChanged})
        connect(&m_model, changed, this, &SetupFooter::refresh);
    // The summary follows the clock only while somebody can read it.
    m_timer.setInterval(1000);
    // Connected but not started here: followClock starts and stops the ticking.
    connect(&m_timer, &QTimer::timeout, this, &SetupFooter::refresh);
    // The title and detail are created empty, so they are filled once here without waiting for a
    // signal or a tick.
    refresh();
}

QWidget* SetupFooter::makeQuickStartRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(Layout::margin, 10, Layout::margin, 0);
    layout->setSpacing(8);
    m_quickLabel = new TextLabel(L(QStringLiteral("すぐに始める")), UIType::note(), Theme::sub());
    layout->addWidget(m_quickLabel, 0, Qt::AlignVCenter);
    layout->addSpacing(4);
    for (const UserPreset& preset : UserPreset::quickStarts()) {
        auto* button = new ActionButton(ActionKind::raisedSmall,
                                        {LabelPart::iconPart(preset.icon, 18, false, Theme::accent()),
                                         LabelPart::textPart(preset.name),
                                         LabelPart::textPart(preset.spec.timeLabel(), UIType::note(), Theme::sub())},
                                        6);
        ToolTip::set(button, preset.spec.summary());
        // The preset reference ends with this pass of the loop, so the click handler captures its
        // own copy of the spec.
        const RunSpec spec = preset.spec;
        connect(button, &QAbstractButton::clicked, this, [this, spec] { m_model.start(spec); });
        layout->addWidget(button, 0, Qt::AlignVCenter);
        m_quickStarts << button;
    }
    layout->addStretch(1);
    return row;
}

QWidget* SetupFooter::makeStartBar()
{
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(Layout::margin, 11, Layout::margin, 11);
    layout->setSpacing(12);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new TextLabel(QString(), titleFont());
    m_detail = new TextLabel(QString(), UIType::note(), Theme::sub());
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    layout->addLayout(texts);
    layout->addStretch(1);

    m_busy = new BusyIndicator;
    layout->addWidget(m_busy, 0, Qt::AlignVCenter);
    m_start = new ActionButton(ActionKind::primary,
                               {LabelPart::iconPart(QStringLiteral("play_arrow"), 20, true),
                                LabelPart::textPart(L(QStringLiteral("始める"))),
                                LabelPart::textPart(QStringLiteral("⏎"), UIType::note(), std::nullopt, 0.75)},
                               6);
    m_start->makeDefaultAction();
    // No spec is passed, unlike in the quick starts: what runs is left to the model.
    connect(m_start, &QAbstractButton::clicked, this, [this] { m_model.start(); });
    layout->addWidget(m_start, 0, Qt::AlignVCenter);
    return bar;
}

void SetupFooter::refresh()
{
    // Title, detail and validity come from one summary taken at one moment, so they cannot
    // disagree with each other.
    const SetupSummary summary = m_model.setupSummary(footerNow());
    m_title->setText(summary.title);
    m_title->setColor(summary.valid ? Theme::ink() : Theme::sub());
    // A busy message takes the place of the detail while there is one; the title stays.
    m_detail->setText(m_model.busyMessage().value_or(summary.detail));
    m_busy->setVisible(m_model.isBusy());
    // A valid summary is not enough: while the model is busy the button stays disabled, and the
    // indicator beside it shows why.
    m_start->setEnabled(summary.valid && !m_model.isBusy());
}

void SetupFooter::followClock(bool on)
{
    if (!on) {
        m_timer.stop();
        return;
    }
    // Shown again, the summary is current at once.
    refresh();
    m_timer.start();
}

void SetupFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface().now(0.6));
    // Drawn after the fill, which would otherwise cover this one-pixel line along the top edge.
    painter.fillRect(QRect(0, 0, width(), 1), Theme::line().now());
}
