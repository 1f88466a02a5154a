/*
 * Shows a run in progress: its state, time, conditions, readings, lid switch and controls. The
 * constructor builds all widgets, connects the sources and then calls refresh(), which fills
 * everything from the model. Later state signals run the same full refresh, while the signal of
 * each second runs only refreshTime(), which does nothing while the view is hidden. Clicks and
 * keys change the model, and the screen follows from its signals. Kept values, such as the chips
 * last shown and the watched icon's name, spare a tick from redoing work whose result is
 * unchanged.
 */
#include "views/RunningView.h"

#include "engine/AppModel.h"
#include "model/Choices.h"
#include "model/Edition.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "model/Tuning.h"
#include "services/LidThermalLog.h"
#include "services/Notifier.h"
#include "services/SystemWatch.h"
#include "ui/ActionButton.h"
#include "ui/ConditionChip.h"
#include "ui/ElidedLabel.h"
#include "ui/FlowRow.h"
#include "ui/LiveText.h"
#include "ui/MIcon.h"
#include "ui/StateBadge.h"
#include "ui/SwitchToggle.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"
#include "views/CautionLine.h"
#include "views/ClosedThermalRow.h"
#include "views/Header.h"
#include "views/NotificationOffRow.h"
#include "views/ProgressBar.h"
#include "views/SystemInfoRows.h"
#include "views/ThermalRow.h"

#include <QDir>
#include <QEvent>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int watchIconSize = 36;

QString runningNote()
{
    return L(QStringLiteral("残り時間"));
}

QString pausedNote()
{
    return L(QStringLiteral("タイマーだけ一時停止しています。スリープはしないままです"));
}

// The timer's note shows one of these texts, made once.
constexpr qsizetype runningText = 0;
// Both indices follow the order of the list given to SteadyNote in makeTimerBlock(); the two
// places have to change together.
constexpr qsizetype pausedText = 1;

// A wrapping note that is always as tall as the longest of its texts needs, so pausing never
// moves what lies below it.
class SteadyNote : public TextLabel {
public:
    // The label starts empty, yet its height already allows for all the texts, so the first
    // showText() does not move the layout.
    explicit SteadyNote(QStringList texts)
        : TextLabel(QString(), UIType::note(), Theme::sub()), m_texts(std::move(texts))
    {
        setWrapping(true);
    }

    // One of the texts it was made with, without writing it again.
    void showText(qsizetype index) { setText(m_texts.value(index)); }

    // If the running note needs one line of 16 pixels and the paused one two lines of 32, this
    // gives 32 for both. The base class's own answer stays the lower bound.
    int heightForWidth(int width) const override
    {
        return std::max(TextLabel::heightForWidth(width), textsHeight(width));
    }

protected:
    // Heights measured with the old font no longer hold. They are dropped before the base class
    // handles the event, so a size asked for from there on is measured afresh.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            m_heights.clear();
        TextLabel::changeEvent(event);
    }

private:
    // Kept by width: a layout of the window asks for a few widths, and a change of any text of the
    // window lays the window out again, asking for the same widths.
    int textsHeight(int width) const
    {
        // The margins are not part of the key, so a change of them empties the whole table. The
        // size limit does the same instead of dropping single entries: once 32 widths are kept,
        // the next call starts over, even for a width it knew.
        if (m_margins != contentsMargins() || m_heights.size() >= keptWidths) {
            m_heights.clear();
            m_margins = contentsMargins();
        }
        if (const auto it = m_heights.constFind(width); it != m_heights.constEnd())
            return *it;
        int height = 0;
        // Margins wider than the label would give a negative width: 10 less 8 and 8 is -6, which
        // becomes 1, so the text still has a column to wrap in.
        const int inner = std::max(width - contentsMargins().left() - contentsMargins().right(), 1);
        for (const QString& text : m_texts) {
            // The rectangle is as good as endless in height, so only the width shapes the result.
            const QRect box = fontMetrics().boundingRect(QRect(0, 0, inner, QWIDGETSIZE_MAX),
                                                         Qt::TextWordWrap | Qt::AlignLeading, text);
            height = std::max(height, box.height() + contentsMargins().top() + contentsMargins().bottom());
        }
        m_heights.insert(width, height);
        return height;
    }

    QStringList m_texts;
    static constexpr qsizetype keptWidths = 32;
    // Mutable because heightForWidth() is const and fills the table while it answers.
    mutable QHash<int, int> m_heights; // by width, for these margins
    mutable QMargins m_margins;
};
constexpr qreal blockedOpacity = 0.4;

// The run box: a rounded surface behind the run's state and controls.
class RunBox : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
        // The colour is read at each paint rather than kept, so a repaint is enough to pick up a
        // changed theme.
        painter.fillPath(path, Theme::surface().now());
    }
};

// The texts that change every second stand on the run box's surface.
LiveText* liveText(const QFont& font, const ColorPair& color)
{
    auto* text = new LiveText(QString(), font, color);
    text->setGround(Theme::surface());
    return text;
}

QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    // Layouts start without margins here; a caller that wants some sets them afterwards, as the
    // content column does.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A plain key, without modifiers, that clicks the button while it is shown and enabled.
void addKey(ActionButton* button, const QKeySequence& key)
{
    // The button is the shortcut's parent, and Qt lets a shortcut act only while its parent is
    // visible and enabled. Hiding the pause button in an endless run therefore silences its key
    // too.
    auto* shortcut = new QShortcut(key, button);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
}

QList<LabelPart> iconAndText(const QString& icon, const QString& text)
{
    return {LabelPart::iconPart(icon, 18, true), LabelPart::textPart(text)};
}

// The icon of the watched application: a theme icon name or the path of an image.
QIcon applicationIcon(const std::optional<QString>& name)
{
    // An empty icon tells refreshWatchIcon() to show the fallback symbol.
    if (!name || name->isEmpty())
        return {};
    if (QDir::isAbsolutePath(*name))
        return QIcon(*name);
    return QIcon::fromTheme(*name);
}

// The idle chip counts seconds: then only a text changes, and the chips are kept.
bool sameChipsButTexts(const QList<RunningView::Chip>& a, const QList<RunningView::Chip>& b)
{
    // Compares position by position. A chip takes its icon and colour when it is made, so a
    // difference in either calls for new chips; the idle chip changes colour once its count
    // starts, and that step is a rebuild.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].icon != b[i].icon || a[i].color != b[i].color)
            return false;
    return true;
}

} // namespace

// The model and the services are held by reference and have to outlive the view. All the make
// methods run before connectSources() and refresh(), since the refresh methods use the widgets
// without checking them, apart from the lid switch.
RunningView::RunningView(AppModel& model, const ScreenServices& services, QWidget* parent)
    : QWidget(parent), m_model(model), m_watch(services.watch), m_closedLog(services.closedLog)
{
    m_box = new RunBox;
    auto* box = new QVBoxLayout(m_box);
    box->setContentsMargins(20, 18, 20, 18);
    box->setSpacing(14);
    box->addWidget(makeHead());
    // The three blocks share one place in the box; refreshMain() leaves visible only the one that
    // fits the mode.
    m_timerBlock = makeTimerBlock();
    m_infiniteBlock = makeInfiniteBlock();
    m_watchBlock = makeWatchBlock();
    box->addWidget(m_timerBlock);
    box->addWidget(m_infiniteBlock);
    box->addWidget(m_watchBlock);
    m_chipBox = new QWidget;
    m_chipFlow = new FlowRow(m_chipBox, 6);
    box->addWidget(m_chipBox);
    box->addWidget(makeInfo(services));
    // Without a lid the row is not made and m_lidSwitch stays null, which refreshLid() checks for.
    if (Edition::hasLid)
        box->addWidget(makeLidRow());
    box->addWidget(makeControls());

    m_caution = new CautionLine(QString());
    auto* content = new QWidget;
    auto* contentColumn = column(content, 14);
    contentColumn->setContentsMargins(22, 8, 22, 22);
    contentColumn->addWidget(m_box);
    contentColumn->addWidget(m_caution);
    contentColumn->addWidget(new NotificationOffRow(services.notifier));

    auto* screen = column(this, 0);
    screen->addWidget(new Header(model, services.samples));
    screen->addWidget(content);
    screen->addStretch();
    // Connected first, filled second: the signals carry no starting state, so refresh() has to
    // read it once.
    connectSources();
    refresh();
}

QWidget* RunningView::makeHead()
{
    auto* head = new QWidget;
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_badge = new StateBadge(QString(), QString(), Theme::run(), Theme::runSoft());
    m_runLabel = new ElidedLabel(QString(), UIType::note(), Theme::sub());
    // Cutting the middle keeps both the start and the end of a long run name readable.
    m_runLabel->setElideMode(Qt::ElideMiddle);
    m_endTime = new TextLabel(QString(), UIType::note(), Theme::sub());
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    row->addWidget(m_runLabel, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_endTime, 0, Qt::AlignVCenter);
    return head;
}

QWidget* RunningView::makeTimerBlock()
{
    auto* block = new QWidget;
    auto* layout = column(block, 10);
    m_remaining = liveText(UIType::clock(), Theme::ink());
    m_progress = new ProgressBar(0, Theme::run());
    m_progress->setGround(Theme::surface());
    // The order of these texts is the one that runningText and pausedText index.
    m_timerNote = new SteadyNote({runningNote(), pausedNote()});
    m_totalText = liveText(UIType::note(), Theme::sub());
    // The longer paused note wraps rather than widen the window, and its room is kept.
    auto* notes = new QHBoxLayout;
    notes->setSpacing(8);
    // The note takes all the spare width, and the total beside it keeps its natural size.
    notes->addWidget(m_timerNote, 1, Qt::AlignVCenter);
    notes->addWidget(m_totalText, 0, Qt::AlignVCenter);
    layout->addWidget(m_remaining);
    layout->addWidget(m_progress);
    layout->addLayout(notes);
    return block;
}

QWidget* RunningView::makeInfiniteBlock()
{
    auto* block = new QWidget;
    auto* layout = column(block, 8);
    m_elapsed = liveText(UIType::clock(), Theme::ink());
    layout->addWidget(m_elapsed);
    layout->addWidget(
        new TextLabel(L(QStringLiteral("経過時間 · 自分で停止するまで続けます")), UIType::note(), Theme::sub()));
    return block;
}

QWidget* RunningView::makeWatchBlock()
{
    auto* block = new QWidget;
    auto* layout = column(block, 8);
    // The image and the symbol stand side by side in the layout, but refreshWatchIcon() shows one
    // of them at a time.
    m_watchImage = new QLabel;
    m_watchImage->setFixedSize(watchIconSize, watchIconSize);
    m_watchFallback = new MIcon(QStringLiteral("apps"), 28, false);
    m_watchFallback->setColor(Theme::run());
    m_watchLabel = new ElidedLabel(QString(), UIType::clockSmall(), Theme::ink());
    m_watchLabel->setElideMode(Qt::ElideMiddle);
    auto* app = new QHBoxLayout;
    app->setSpacing(10);
    app->addWidget(m_watchImage, 0, Qt::AlignVCenter);
    app->addWidget(m_watchFallback, 0, Qt::AlignVCenter);
    app->addWidget(m_watchLabel, 1, Qt::AlignVCenter);
    m_watchNote = liveText(UIType::note(), Theme::sub());
    layout->addLayout(app);
    layout->addWidget(m_watchNote);
    return block;
}

QWidget* RunningView::makeInfo(const ScreenServices& services)
{
    m_info = new QWidget;
    auto* layout = column(m_info, 6);
    m_thermal = new ThermalRow(services.thermal, services.samples, services.closedLog);
    m_system = new SystemInfoRows(services.info);
    // refreshInfo() hides this box rather than the row in it, so the row's own hidden state is
    // left alone.
    m_closedBox = new QWidget;
    m_closed = new ClosedThermalRow(services.closedLog, true);
    column(m_closedBox, 0)->addWidget(m_closed);
    layout->addWidget(m_thermal);
    layout->addWidget(m_system);
    layout->addWidget(m_closedBox);
    return m_info;
}

QWidget* RunningView::makeLidRow()
{
    // The switch and its note stand taller than the 28 the row needs at least; an explicit
    // minimum would only let a short window squeeze them together.
    m_lidRow = new QWidget;
    auto* layout = column(m_lidRow, 4);
    m_lidSwitch = new SwitchToggle(QString());
    m_lidNote = new TextLabel(QString(), UIType::note(), Theme::sub());
    layout->addWidget(m_lidSwitch, 0, Qt::AlignLeft);
    layout->addWidget(m_lidNote);
    // clicked comes only from the user. The setChecked() in refreshLid() emits toggled but not
    // clicked, so showing the state never sends a command to the model.
    connect(m_lidSwitch, &QAbstractButton::clicked, this, &RunningView::lidToggled);
    return m_lidRow;
}

QWidget* RunningView::makeControls()
{
    auto* controls = new QWidget;
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_pause =
        new ActionButton(ActionKind::raised, iconAndText(QStringLiteral("pause"), L(QStringLiteral("一時停止"))), 4);
    m_shorten = new ActionButton(ActionKind::raised, L(QStringLiteral("−30分")));
    m_extend = new ActionButton(ActionKind::raised, L(QStringLiteral("＋30分")));
    m_stop = new ActionButton(ActionKind::stop, iconAndText(QStringLiteral("stop"), L(QStringLiteral("停止"))), 4);
    // Each tooltip starts with the key bound below by addKey(), so a key has to be changed in both
    // places.
    ToolTip::set(m_pause, L(QStringLiteral("p … 止まるのはタイマーだけです。スリープはしないままです")));
    ToolTip::set(m_shorten, L(QStringLiteral("- … 30分短くする")));
    ToolTip::set(m_extend, L(QStringLiteral("+ … 30分延ばす")));
    ToolTip::set(m_stop, L(QStringLiteral("q … 停止します")));
    // Keys click the buttons instead of calling the model, so they obey the same enabled state:
    // while stop is disabled, its key does nothing either.
    addKey(m_pause, QKeySequence(Qt::Key_P));
    addKey(m_shorten, QKeySequence(Qt::Key_Minus));
    addKey(m_extend, QKeySequence(Qt::Key_Plus));
    // "+" is a shifted key on most layouts.
    addKey(m_extend, QKeySequence(Qt::SHIFT | Qt::Key_Plus));
    addKey(m_stop, QKeySequence(Qt::Key_Q));
    connect(m_pause, &QAbstractButton::clicked, &m_model, &AppModel::togglePause);
    connect(m_shorten, &QAbstractButton::clicked, &m_model, &AppModel::shorten);
    // A lambda is needed to hand over the step, as clicked carries only the checked state.
    connect(m_extend, &QAbstractButton::clicked, this, [this] { m_model.extend(Tuning::adjustStep); });
    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_model.finish(FinishReason::user, false); });
    row->addWidget(m_pause);
    row->addWidget(m_shorten);
    row->addWidget(m_extend);
    row->addStretch(1);
    row->addWidget(m_stop);
    return controls;
}

void RunningView::connectSources()
{
    using Changed = void (AppModel::*)();
    // Each of these signals leads to the same full refresh, which reads the whole state anew.
    // Several may fire for one change, in whatever order, so the refresh methods must bear being
    // repeated. A new model property that the screen shows needs its signal added here.
    const Changed modelSignals[] = {
        &AppModel::settingsChanged,  &AppModel::busyMessageChanged,      &AppModel::modeChanged,
        &AppModel::startDateChanged, &AppModel::endDateChanged,          &AppModel::totalChanged,
        &AppModel::pausedChanged,    &AppModel::pauseStartedChanged,     &AppModel::runLabelChanged,
        &AppModel::watchIconChanged, &AppModel::lidActiveThisRunChanged, &AppModel::lidReleasedReasonChanged,
        &AppModel::onBatteryChanged, &AppModel::runConditionsChanged,    &AppModel::waitingReasonChanged,
        &AppModel::idleSinceChanged,
    };
    for (Changed changed : modelSignals)
        connect(&m_model, changed, this, &RunningView::refresh);
    // Every second: only what shows the time.
    connect(&m_model, &AppModel::nowChanged, this, &RunningView::refreshTime);
    using WatchChanged = void (SystemWatch::*)();
    const WatchChanged watchSignals[] = {&SystemWatch::onACChanged, &SystemWatch::hasExternalDisplayChanged,
                                         &SystemWatch::inClamshellChanged, &SystemWatch::lidBlockedByBatteryChanged};
    for (WatchChanged changed : watchSignals)
        connect(&m_watch, changed, this, &RunningView::refresh);
    // A new lid-closed record matters only for whether the readings are shown, so the rest is left
    // alone.
    connect(&m_closedLog, &LidThermalLog::lastChanged, this, &RunningView::refreshInfo);
}

void RunningView::refresh()
{
    refreshHead();
    refreshMain();
    refreshChips();
    refreshInfo();
    refreshLid();
    refreshControls();
    // No caution means that the line is hidden as well as emptied, so it takes no room in the
    // column.
    const std::optional<QString> text = caution();
    m_caution->setText(text.value_or(QString()));
    m_caution->setHidden(!text);
}

// Nobody reads a hidden clock; shown again, it is current before it is drawn.
void RunningView::showEvent(QShowEvent* event)
{
    // Qt marks the widget visible before it sends this event, so the check in refreshTime() lets
    // the call through.
    refreshTime();
    QWidget::showEvent(event);
}

void RunningView::refreshTime()
{
    // Ticks are skipped while hidden, but refresh() has no such check, so changes of state still
    // reach a hidden view.
    if (!isVisible())
        return;
    refreshMain();
    // Of the chips only the idle count follows the clock; the others follow their sources' signals.
    if (m_model.idleSince() && m_model.runConditions().untilIdle)
        refreshChips();
}

void RunningView::refreshHead()
{
    // Waiting is tested before paused, so a run that is both shows the hourglass.
    if (m_model.waitingReason())
        m_badge->set(QStringLiteral("hourglass_empty"), L(QStringLiteral("待っています")), Theme::pause(),
                     Theme::pauseSoft());
    else if (!m_model.paused())
        m_badge->set(QStringLiteral("coffee"), L(QStringLiteral("スリープしません")), Theme::run(), Theme::runSoft());
    else
        m_badge->set(QStringLiteral("pause_circle"), L(QStringLiteral("タイマーを一時停止しています")), Theme::pause(),
                     Theme::pauseSoft());
    m_runLabel->setText(m_model.runLabel());
    // Only a timer has a planned end; in the other modes the label is hidden and its old text does
    // not matter.
    const bool timer = m_model.mode() == GuardMode::timer;
    m_endTime->setHidden(!timer);
    if (timer)
        m_endTime->setText(L(QStringLiteral("終了予定 %@"), Fmt::clock(m_model.endDate())));
}

void RunningView::refreshMain()
{
    const GuardMode mode = m_model.mode();
    // Visibility is set on each call, ticks included, so the mode needs no separate bookkeeping.
    m_timerBlock->setHidden(mode != GuardMode::timer);
    m_infiniteBlock->setHidden(mode != GuardMode::infinite);
    m_watchBlock->setHidden(mode != GuardMode::watch);
    const QString elapsed = Fmt::hms(m_model.elapsed());
    if (mode == GuardMode::timer) {
        const qint64 remaining = m_model.remaining();
        m_remaining->setText(Fmt::hms(remaining));
        // The comparison is strict, so the warning colour begins when exactly warnBefore seconds
        // are left.
        m_remaining->setColor(remaining > Tuning::warnBefore ? Theme::ink() : Theme::stop());
        // A wait colours the bar like a pause, while the note below keeps to the pause alone.
        const bool held = m_model.paused() || m_model.waitingReason();
        m_progress->set(progressValue(remaining, m_model.total()), held ? Theme::pause() : Theme::run());
        // SteadyNote is local to this source, so the member is held under a wider type. The cast
        // holds because makeTimerBlock() puts nothing else there.
        static_cast<SteadyNote*>(m_timerNote)->showText(m_model.paused() ? pausedText : runningText);
        // The wording is looked up once and kept; a tick only fills its two places, the elapsed
        // time first and the total second.
        m_totalText->setText(fillPlaceholders(lookUpOnce(m_totalNoteWords, QStringLiteral("経過 %@（全体 %@）")),
                                              {elapsed, totalWords()}));
        return;
    }
    if (mode == GuardMode::infinite) {
        m_elapsed->setText(elapsed);
        return;
    }
    // Reached by any mode other than the two above, which return early.
    refreshWatchIcon();
    m_watchLabel->setText(m_model.runLabel());
    m_watchNote->setText(fillPlaceholders(
        lookUpOnce(m_watchNoteWords, QStringLiteral("このアプリが終わるまで続けます · 経過 %@")), {elapsed}));
}

// Written again only when the run's length changes, not on every tick.
const QString& RunningView::totalWords()
{
    // Rounding to whole seconds gives a key that can be compared exactly: 5399.6 and 5400.0 both
    // count as 5400 and share one text. The returned reference stays good until the next change of
    // length.
    const qint64 total = wholeSeconds(m_model.total());
    if (!m_totalWords || m_totalWords->first != total)
        m_totalWords.emplace(total, Fmt::jp(total));
    return m_totalWords->second;
}

// Looked up again only when the watched application's icon changes, not on every tick.
void RunningView::refreshWatchIcon()
{
    const std::optional<QString> name = m_model.watchIcon();
    // The flag covers the first call. A run without an icon has no name, which would equal the
    // empty starting name, and the fallback would never be chosen.
    if (m_watchIconShown && name == m_watchIconName)
        return;
    m_watchIconShown = true;
    m_watchIconName = name;
    const QIcon icon = applicationIcon(name);
    const bool hasIcon = !icon.isNull();
    m_watchImage->setHidden(!hasIcon);
    m_watchFallback->setHidden(hasIcon);
    // The pixmap is cleared when there is no icon, so the hidden label does not hold on to the
    // last application's image.
    m_watchImage->setPixmap(hasIcon ? icon.pixmap(QSize(watchIconSize, watchIconSize)) : QPixmap());
}

// Builds the list from the current state without touching widgets, in the order in which the chips
// appear. The display chip is always there; the others join when their condition holds.
// refreshChips() compares the result with what is shown.
QList<RunningView::Chip> RunningView::chips() const
{
    const Settings& settings = m_model.settings();
    const RunConditions conditions = m_model.runConditions();
    QList<Chip> list{
        {QStringLiteral("desktop_windows"), chipText(settings.display(), settings.dimMinutes), Theme::sub()}};
    if (settings.thenAction != ThenAction::none)
        list.append({QStringLiteral("bedtime"), L(QStringLiteral("終わったら%@"), shortLabel(settings.thenAction)),
                     Theme::sub()});
    if (m_watch.inClamshell())
        list.append({QStringLiteral("laptop_mac"), L(QStringLiteral("閉じて外部ディスプレイで使用中")), Theme::run()});
    // The lid setting must have been used in this run and then released; a reason alone adds no
    // chip.
    if (m_model.lidActiveThisRun() && m_model.lidReleasedReason())
        list.append({QStringLiteral("laptop_mac"), L(QStringLiteral("閉じたときの設定を通常どおりに戻しました")),
                     Theme::sub()});
    if (conditions.untilIdle) {
        // Without a start of the idle stretch the chip only names the condition. With one it
        // counts: 90 seconds after the start it shows 90 written out, and a start 5 seconds ahead
        // of the model's clock shows 0 rather than -5.
        const std::optional<QDateTime> since = m_model.idleSince();
        if (!since)
            list.append({QStringLiteral("speed"), L(QStringLiteral("処理が終わったら終える")), Theme::sub()});
        else
            list.append({QStringLiteral("speed"),
                         L(QStringLiteral("落ち着いて %@"), Fmt::jp(std::max<qint64>(0, since->secsTo(m_model.now())))),
                         Theme::run()});
    }
    // This tests whether a floor is set, not its size, so a floor of 0 would also get a chip.
    if (conditions.batteryFloor)
        list.append({QStringLiteral("battery_3_bar"),
                     L(QStringLiteral("バッテリー %@% で終える"), QString::number(*conditions.batteryFloor)),
                     Theme::sub()});
    if (conditions.whileOnPower)
        list.append({QStringLiteral("power"), L(QStringLiteral("電源アダプタ接続時だけ")), Theme::sub()});
    if (conditions.whileExternalDisplay)
        list.append({QStringLiteral("monitor"), L(QStringLiteral("外部ディスプレイ接続時だけ")), Theme::sub()});
    return list;
}

QList<ConditionChip*> RunningView::chipViews() const
{
    // Qt lists children in the order they were added, so entry i here belongs to entry i of the
    // shown chips. Raising or lowering a chip would break that match.
    return m_chipBox->findChildren<ConditionChip*>(QString(), Qt::FindDirectChildrenOnly);
}

void RunningView::refreshChips()
{
    // Takes the cheapest of three ways: an equal list changes nothing, a list that differs in
    // wording only gets new texts, and anything else is built again. An idle count going from 41
    // to 42 seconds takes the second way; a newly released lid setting takes the third.
    const QList<Chip> list = chips();
    if (list == m_shownChips)
        return;
    if (sameChipsButTexts(list, m_shownChips)) {
        const QList<ConditionChip*> views = chipViews();
        // The check above has matched the list with m_shownChips in length, and one chip was made
        // for each of those, so the index stays in range.
        for (qsizetype i = 0; i < list.size(); ++i)
            views[i]->setText(list[i].text);
        m_shownChips = list;
        return;
    }
    m_shownChips = list;
    // takeAt() hands over the layout item, and deleting that does not delete its widget, so both
    // are deleted. The widgets go at once and not later, as chipViews() would otherwise still find
    // old chips ahead of the new ones.
    while (QLayoutItem* item = m_chipFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Chip& chip : list)
        m_chipFlow->addWidget(new ConditionChip(chip.icon, chip.text, chip.color));
}

void RunningView::refreshInfo()
{
    // With the readings off while the lid is open, only the last lid-closed stretch is shown.
    const bool standalone = m_model.settings().infoOpenSeconds < 1;
    // The live rows and the closed-lid box take turns: a setting of 0 shows only the box, 1 or
    // more shows only the rows.
    m_thermal->setHidden(standalone);
    m_system->setHidden(standalone);
    m_closedBox->setHidden(!standalone);
    // With only the box to show and no record for it, the whole block goes, so no empty gap stays
    // between its neighbours.
    m_info->setHidden(standalone && !m_closedLog.last());
}

QString RunningView::lidLabel() const
{
    if (m_watch.inClamshell())
        return L(QStringLiteral("電源アダプタや外部ディスプレイを外してもスリープさせない"));
    return L(QStringLiteral("MacBook を閉じてもスリープさせない"));
}

QString RunningView::lidNote() const
{
    const QString low = QString::number(Tuning::lidLowBattery);
    // The first match wins, so the order is a ranking: a step in progress, then the setting being
    // on, then the battery that blocks it, and last what closing the lid or unplugging would do.
    // With the lid closed and a step in progress, for instance, only the step's message is shown.
    if (const std::optional<QString> busy = m_model.busyMessage())
        return *busy;
    if (m_model.lidOnNow())
        return L(QStringLiteral("終わるか、バッテリー残量が %@% を切ると元に戻ります"), low);
    if (m_watch.lidBlockedByBattery())
        return L(QStringLiteral("バッテリー残量が %@% 以下のため、オンにできません"), low);
    if (m_watch.inClamshell())
        return L(QStringLiteral("オフだと、外すとスリープします"));
    if (m_watch.hasExternalDisplay() && m_watch.onAC())
        return L(QStringLiteral("このままでも閉じて使えます"));
    return L(QStringLiteral("オフだと、閉じるとスリープします"));
}

void RunningView::refreshLid()
{
    if (!m_lidSwitch)
        return;
    const bool on = m_model.lidOnNow();
    // A low battery blocks only turning the setting on. While it is on, the switch stays usable so
    // that it can be turned off.
    const bool blocked = m_watch.lidBlockedByBattery() && !on;
    m_lidSwitch->setText(lidLabel());
    m_lidSwitch->setChecked(on);
    m_lidSwitch->setEnabled(!m_model.isBusy() && !blocked);
    Themed::setOpacity(m_lidSwitch, blocked ? blockedOpacity : 1);
    m_lidNote->setText(lidNote());
}

void RunningView::lidToggled(bool on)
{
    // The click has already flipped the switch by itself. The refresh after the request puts it
    // back to what the model reports, so a request that is refused or still under way does not
    // look done.
    m_model.setLidWhileRunning(on);
    // The switch shows the controller's state, which may change only once the step is done.
    refreshLid();
}

void RunningView::refreshControls()
{
    // Pausing and changing the length make sense only with a timer. Hiding the buttons turns off
    // their keys as well.
    const bool timer = m_model.mode() == GuardMode::timer;
    m_pause->setHidden(!timer);
    m_shorten->setHidden(!timer);
    m_extend->setHidden(!timer);
    m_pause->setParts(m_model.paused() ? iconAndText(QStringLiteral("play_arrow"), L(QStringLiteral("再開")))
                                       : iconAndText(QStringLiteral("pause"), L(QStringLiteral("一時停止"))));
    // Stop waits while the model is busy with a step; the model's busyMessageChanged signal brings
    // the refresh that enables it again.
    m_stop->setEnabled(!m_model.isBusy());
}

std::optional<QString> RunningView::caution() const
{
    // Only one caution fits the line, so the most pressing comes first: a wait hides the lid
    // warning, and that hides the battery one.
    if (const std::optional<QString> reason = m_model.waitingReason())
        return L(QStringLiteral("%@。再接続するまで一時停止しています（タイマーは進みます）"), *reason);
    // Both ways out of this block return, so a run that has used the lid setting never gets the
    // battery text, even after a release.
    if (m_model.lidActiveThisRun()) {
        if (const std::optional<QString> released = m_model.lidReleasedReason())
            return L(QStringLiteral("%@、MacBook を閉じるとスリープする状態に戻しました"), *released);
        return L(QStringLiteral("MacBook を閉じてもスリープしません。カバンなど熱のこもる場所に入れないでください"));
    }
    if (m_model.onBattery())
        return L(QStringLiteral("バッテリー駆動中です。MacBook を閉じるとスリープします"));
    return std::nullopt;
}

// The bar shows what is left and so shrinks: 1800 of 7200 seconds gives 0.25. A remainder above
// the total gives more than 1, which ProgressBar clamps when it draws.
double RunningView::progressValue(qint64 remaining, double total)
{
    // Written as a negation so that a total that is not a number is caught along with zero and
    // negative ones.
    if (!(total > 0))
        return 0;
    return double(remaining) / total;
}

qint64 RunningView::wholeSeconds(double seconds)
{
    // Clamping and rounding would pass a value that is not a number straight on to the cast, whose
    // result would then be undefined.
    if (std::isnan(seconds))
        return 0;
    // Slightly below the largest 64-bit integer, about 9.22e18, so the cast stays in range even
    // for an infinite length. Halves round away from zero: 89.5 gives 90.
    constexpr double limit = 9.2e18;
    return static_cast<qint64>(std::round(std::clamp(seconds, -limit, limit)));
}
