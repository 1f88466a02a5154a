/*
 * Builds the screen shown after a run and keeps it in step with the model. The constructor creates
 * the widget tree once, then twelve model signals all lead to refresh(), which reads the model
 * again and sets texts, colours and visibility. Button clicks call the model or the shell and
 * change no widget here; what they alter comes back through those signals. The save row is the
 * exception to the fixed tree: it is deleted and built again when the newest history entry
 * changes.
 */
#include "views/FinishedView.h"

#include "engine/AppModel.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "platform/SystemPrograms.h"
#include "presets/SaveAsPresetRow.h"
#include "ui/ActionButton.h"
#include "ui/BusyIndicator.h"
#include "ui/MIcon.h"
#include "ui/ShellActions.h"
#include "ui/SurfaceBox.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"
#include "views/CautionLine.h"
#include "views/Header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The layout is installed on owner straight away, so owner must not have a layout yet. Zero
// margins let nested rows line up with the edges of the box around them.
QHBoxLayout* bareRow(QWidget* owner, int spacing)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// Reads the settings at the moment of the call. refreshCountdown() words every other value as
// switching the display off.
bool endsInSleep(const AppModel& model)
{
    return model.settings().thenAction == ThenAction::sleep;
}

} // namespace

// Picks one sentence per finish reason. Only the watch and battery cases need more from the model:
// the run's label and the battery floor.
QString FinishedView::titleText(const AppModel& model)
{
    switch (model.finishReason()) {
    case FinishReason::timeup:
        return L(QStringLiteral("時間になりました"));
    case FinishReason::watch:
        return L(QStringLiteral("%@ が終了しました"), model.runLabel());
    case FinishReason::user:
        return L(QStringLiteral("停止しました"));
    case FinishReason::idle:
        return L(QStringLiteral("処理が終わりました"));
    case FinishReason::battery:
        // The floor is optional, so a run without one would show 0 here; with a floor of 20, the
        // 20 takes the place of %@ and the second % stays as the percent sign.
        return L(QStringLiteral("バッテリーが %@% を切りました"),
                 QString::number(model.runConditions().batteryFloor.value_or(0)));
    }
    // Reached only for a value outside the cases above; the title is then empty.
    return {};
}

// The text is only shown for copying, nothing here runs it. In pmset, -a applies the change to all
// power sources, and disablesleep 0 lets the Mac sleep again.
QString FinishedView::restoreCommand()
{
    return QStringLiteral("sudo ") + QLatin1String(SystemPrograms::rootPmset) + QStringLiteral(" -a disablesleep 0");
}

FinishedView::FinishedView(AppModel& model, SampleRecorder& samples, QWidget* parent) : QWidget(parent), m_model(model)
{
    m_header = new Header(model, samples);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(22, 8, 22, 22);
    column->setSpacing(14);
    column->addWidget(makeBox());
    column->addWidget(buttonRow());

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_header);
    stack->addWidget(body);
    // Takes up the spare height, so the header and the body stay at the top when the window is
    // taller than they need.
    stack->addStretch();

    // The list compiles only while all these signals share one member pointer type, so a signal
    // with other parameters needs its own connect. A model value newly read in refresh() needs its
    // signal here, or the screen goes stale.
    for (auto changed :
         {&AppModel::finishReasonChanged, &AppModel::runLabelChanged, &AppModel::guardedSecondsChanged,
          &AppModel::runConditionsChanged, &AppModel::lidRestoreChanged, &AppModel::lidReleasedReasonChanged,
          &AppModel::thenCountdownChanged, &AppModel::thenCancelledChanged, &AppModel::settingsChanged,
          &AppModel::lastRunSpecChanged, &AppModel::historyChanged, &AppModel::busyMessageChanged})
        connect(&model, changed, this, &FinishedView::refresh);
    // Signals report only later changes, so the first state is read here. It has to come after the
    // whole tree is built, because refresh() uses the widget pointers without checking them.
    refresh();
}

QWidget* FinishedView::makeBox()
{
    m_box = new SurfaceBox;
    auto* column = new QVBoxLayout(m_box);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    column->addWidget(titleRow());
    column->addWidget(lidBlock());
    column->addWidget(countdownBlock());
    // A fixed place at the bottom of the box. refreshSaveRow() can drop and add its row here
    // without disturbing the order of the blocks above.
    auto* saveHolder = new QWidget;
    m_saveHolder = new QVBoxLayout(saveHolder);
    m_saveHolder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(saveHolder);
    return m_box;
}

QWidget* FinishedView::titleRow()
{
    m_icon = new MIcon(QStringLiteral("check_circle"), 28, true);
    m_title = new TextLabel(QString(), UIType::title(), Theme::ink());
    m_title->setWrapping(true);
    m_guarded = new TextLabel(QString(), UIType::note(), Theme::sub());
    m_guarded->setWrapping(true);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_guarded);

    auto* row = new QWidget;
    QHBoxLayout* layout = bareRow(row, 12);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);
    return row;
}

// Builds one widget for each visible outcome of the restore: in progress, done and failed.
// refreshLid() shows at most one of them, which is why the layout around them needs no spacing.
QWidget* FinishedView::lidBlock()
{
    m_restoring = new QWidget;
    QHBoxLayout* restoring = bareRow(m_restoring, 8);
    restoring->addWidget(new BusyIndicator(16), 0, Qt::AlignVCenter);
    restoring->addWidget(
        new TextLabel(L(QStringLiteral("閉じたときの設定を元に戻しています…")), UIType::note(), Theme::sub()), 0,
        Qt::AlignVCenter);
    restoring->addStretch();

    m_restored = new TextLabel(QString(), UIType::note(), Theme::sub());
    m_restored->setWrapping(true);

    m_failedCaution =
        new CautionLine(L(QStringLiteral("閉じたときの設定を元に戻せませんでした。ターミナルで次を実行してください")));
    const QFont mono = UIType::monospaced(14);
    m_command = new QLabel(restoreCommand());
    // Plain text keeps QLabel from guessing at rich text, so the command appears exactly as it has
    // to be typed.
    m_command->setTextFormat(Qt::PlainText);
    m_command->setFont(mono);
    // Selectable by mouse and keyboard, so the command can be copied into a terminal.
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Themed::setForeground(m_command, Theme::ink());
    m_failed = new QWidget;
    auto* failed = new QVBoxLayout(m_failed);
    failed->setContentsMargins(0, 0, 0, 0);
    failed->setSpacing(6);
    failed->addWidget(m_failedCaution);
    failed->addWidget(m_command);

    m_lidBlock = new QWidget;
    auto* layout = new QVBoxLayout(m_lidBlock);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_restoring);
    layout->addWidget(m_restored);
    layout->addWidget(m_failed);
    return m_lidBlock;
}

// Holds two alternatives, the running countdown with its cancel button and the line saying it was
// cancelled. Both are filled and switched by refreshCountdown().
QWidget* FinishedView::countdownBlock()
{
    auto* moon = new MIcon(QStringLiteral("bedtime"), 16, true);
    moon->setColor(Theme::pause());
    m_countdownText = new TextLabel(QString(), UIType::body(), Theme::pause());
    auto* label = new QWidget;
    QHBoxLayout* labelRow = bareRow(label, 6);
    labelRow->addWidget(moon, 0, Qt::AlignVCenter);
    labelRow->addWidget(m_countdownText, 0, Qt::AlignVCenter);

    m_cancel = new ActionButton(ActionKind::raisedSmall, L(QStringLiteral("中止")));
    m_cancel->makeCancelAction();
    // Only the model is told. The row gives way to the cancelled line once the model's change
    // signals bring refresh() round again.
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_model.cancelThenAction(false); });
    m_countdown = new QWidget;
    QHBoxLayout* countdown = bareRow(m_countdown, 10);
    countdown->addWidget(label, 0, Qt::AlignVCenter);
    countdown->addWidget(m_cancel, 0, Qt::AlignVCenter);
    countdown->addStretch();

    m_cancelled = new TextLabel(QString(), UIType::note(), Theme::sub());

    m_countdownBlock = new QWidget;
    auto* layout = new QVBoxLayout(m_countdownBlock);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_countdown);
    layout->addWidget(m_cancelled);
    return m_countdownBlock;
}

QWidget* FinishedView::buttonRow()
{
    m_back = new ActionButton(ActionKind::sub, L(QStringLiteral("設定に戻る")));
    connect(m_back, &QAbstractButton::clicked, this, [this] { m_model.backToSetup(); });
    m_again = new ActionButton(
        ActionKind::sub,
        {LabelPart::iconPart(QStringLiteral("replay"), 18), LabelPart::textPart(L(QStringLiteral("もう一度")))}, 4);
    ToolTip::set(m_again, L(QStringLiteral("同じ内容でもう一度始めます")));
    connect(m_again, &QAbstractButton::clicked, this, [this] { m_model.again(); });
    // Quitting stays possible while busy; the shell waits for the restore before it ends.
    m_quit = new ActionButton(ActionKind::primary, L(QStringLiteral("終了")));
    m_quit->makeDefaultAction();
    connect(m_quit, &QAbstractButton::clicked, this, [] { ShellActions::quit(); });

    auto* row = new QWidget;
    QHBoxLayout* layout = bareRow(row, 8);
    layout->addWidget(m_back, 0, Qt::AlignVCenter);
    // Pushes the way back to one side and the two other buttons to the opposite side.
    layout->addStretch();
    layout->addWidget(m_again, 0, Qt::AlignVCenter);
    layout->addWidget(m_quit, 0, Qt::AlignVCenter);
    return row;
}

// Sets everything from the model on each call and remembers no earlier state, so it may run any
// number of times and in any order of signals.
void FinishedView::refresh()
{
    // Only a stop by the user gets the stop icon in the muted colour; every other reason, a low
    // battery included, counts as a normal finish.
    const bool user = m_model.finishReason() == FinishReason::user;
    m_icon->setName(user ? QStringLiteral("stop_circle") : QStringLiteral("check_circle"));
    m_icon->setColor(user ? Theme::sub() : Theme::run());
    m_title->setText(titleText(m_model));
    m_guarded->setText(L(QStringLiteral("%@ 続けました。元の設定に戻しています"), Fmt::jp(m_model.guardedSeconds())));
    refreshLid();
    refreshCountdown();
    refreshSaveRow();
    m_back->setEnabled(!m_model.isBusy());
    m_again->setEnabled(!m_model.isBusy());
}

void FinishedView::refreshLid()
{
    const LidRestore state = m_model.lidRestore();
    // An empty block takes no room, not even the box's spacing.
    m_lidBlock->setVisible(state != LidRestore::notUsed);
    // With notUsed all three comparisons are false and the block itself is hidden too.
    m_restoring->setVisible(state == LidRestore::restoring);
    m_restored->setVisible(state == LidRestore::restored);
    m_failed->setVisible(state == LidRestore::failed);
    // A reason means the setting already went back during the run, so the line names that reason;
    // without one it says the setting was restored. The text is set in every state but is seen
    // only in the restored one.
    const std::optional<QString> reason = m_model.lidReleasedReason();
    m_restored->setText(reason ? L(QStringLiteral("閉じたときの設定は途中で通常どおりに戻りました（%@）"), *reason)
                               : L(QStringLiteral("閉じたときの設定を元に戻しました（閉じるとスリープします）")));
}

// The action is named as the settings read now, which is what will run.
void FinishedView::refreshCountdown()
{
    const std::optional<int> seconds = m_model.thenCountdown();
    const bool sleep = endsInSleep(m_model);
    // The test is on presence, not on the number, so a countdown that has reached 0 still shows
    // its row until the model clears it.
    m_countdown->setVisible(seconds.has_value());
    // A running countdown wins over the cancelled flag, so the two lines never show together.
    m_cancelled->setVisible(!seconds && m_model.thenCancelled());
    m_countdownBlock->setVisible(seconds || m_model.thenCancelled());
    if (seconds)
        m_countdownText->setText(
            L(QStringLiteral("%@秒後に%@"), QString::number(*seconds),
              sleep ? L(QStringLiteral("スリープします")) : L(QStringLiteral("ディスプレイをオフにします"))));
    m_cancelled->setText(L(QStringLiteral("%@は中止しました"),
                           sleep ? L(QStringLiteral("スリープ")) : L(QStringLiteral("ディスプレイをオフにするの"))));
}

// A new newest history entry is a new run: its row starts over with an empty name.
void FinishedView::refreshSaveRow()
{
    const std::optional<RunSpec> spec = m_model.lastRunSpec();
    const QList<HistoryEntry> history = m_model.history();
    // An empty history gives no key. Two missing keys compare equal, so a row built without
    // history is kept as well.
    const std::optional<QUuid> key = history.isEmpty() ? std::nullopt : std::optional(history.first().id);
    // Same run as before: only the spec is passed on and the row survives. refresh() also runs on
    // every countdown change, and building the row anew each time would throw away a name being
    // typed.
    if (m_saveRow && spec && key == m_saveKey) {
        m_saveRow->setSpec(*spec);
        return;
    }
    // Deleting null does nothing, which covers the first call, and deleting a widget also takes it
    // out of its layout. The pointer is cleared at once because saveRow() hands it out and the
    // next call tests it.
    delete m_saveRow;
    m_saveRow = nullptr;
    // Stored even when there is no spec. If a spec arrives later for the same key, the missing row
    // still leads to a new one.
    m_saveKey = key;
    if (!spec)
        return;
    m_saveRow = new SaveAsPresetRow(m_model, *spec);
    m_saveHolder->addWidget(m_saveRow);
}
