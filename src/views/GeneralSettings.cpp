/*
 * Builds the general settings tab as a column of labelled rows and ties each control to the model.
 * Controls backed by a Settings field write through editSettings(), and the model's
 * settingsChanged signal then brings refresh() to show what was stored. The login entry and the
 * Touch ID choice keep their state elsewhere and have their own refresh methods. The Touch ID
 * sheet is driven by the model's target alone: a target opens it, and the loss of the target
 * closes it.
 */
#include "views/GeneralSettings.h"

#include "engine/AppModel.h"
#include "model/Edition.h"
#include "model/L.h"
#include "services/LoginItem.h"
#include "ui/ActionButton.h"
#include "ui/ActionKind.h"
#include "ui/Alerts.h"
#include "ui/BaselineAlign.h"
#include "ui/MIcon.h"
#include "ui/SheetDialog.h"
#include "ui/SwitchToggle.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/UIType.h"
#include "update/Website.h"
#include "views/AutoInstallRow.h"
#include "views/CautionLine.h"
#include "views/FieldNote.h"
#include "views/FieldRow.h"
#include "views/InfoTip.h"
#include "views/OutsideSettings.h"
#include "views/TouchIDSheet.h"
#include "views/UpdateStatus.h"

#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int tabWidth = 781; // as wide as the presets tab
// Shared by the labels of the open and closed interval rows, so that their choices start at the
// same x position.
constexpr int intervalColumn = 110;
// Opacity of the authentication choice while the model reports Touch ID as blocked.
constexpr qreal blocked = 0.45;

// The sheet's window: closing it (Escape, the window's close button) cancels the change, except
// while the change runs. It closes itself only when the controller lets the target go.
class TouchIDDialog : public QDialog {
public:
    TouchIDDialog(AppModel& model, QWidget* parent) : QDialog(parent), m_model(model) {}

    // QDialog::reject() is deliberately not called, so this alone does not hide the dialog. Qt
    // ignores a close request while the dialog is still visible afterwards, and the sheet goes
    // away only through closeSheet().
    void reject() override
    {
        if (!m_model.touchIDWorking())
            m_model.cancelTouchIDSudo();
    }

private:
    AppModel& m_model;
};

TextLabel* columnLabel(const QString& text)
{
    auto* label = new TextLabel(text, UIType::body(), Theme::sub());
    label->setFixedWidth(intervalColumn);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

// Pairs each value with its label and keeps the array's order, which becomes the order of the
// segments. T is deduced from both the array and the function pointer, so labelOf must take
// exactly the array's element type.
template <typename T, std::size_t N>
QList<std::pair<T, QString>> optionsOf(const std::array<T, N>& values, QString (*labelOf)(T))
{
    QList<std::pair<T, QString>> options;
    for (const T value : values)
        options.append({value, labelOf(value)});
    return options;
}

// Gives label() for this enum a plain function of its own that optionsOf() can take by pointer;
// closeLabel() does the same for the other enum.
QString appearanceLabel(AppAppearance appearance)
{
    return label(appearance);
}

QString closeLabel(CloseAction action)
{
    return label(action);
}

QString countLabel(qint64 count)
{
    return L(QStringLiteral("%@件"), QString::number(count));
}

} // namespace

QString GeneralSettings::intervalLabel(qint64 seconds)
{
    // Tested first, since 0 would otherwise fall through and read as zero seconds.
    if (seconds == 0)
        return L(QStringLiteral("オフ"));
    // The division drops the remainder: 300 gives 5 minutes, but 90 would read as 1 minute.
    // Choices from 60 up therefore have to be whole minutes to be labelled exactly.
    if (seconds >= 60)
        return L(QStringLiteral("%@分"), QString::number(seconds / 60));
    return L(QStringLiteral("%@秒"), QString::number(seconds));
}

// The host is joined on before L() is called, so it is part of the text that L() receives.
QString GeneralSettings::updateHelpText()
{
    return L(Website::host() +
             QStringLiteral("にあるバージョンの番号だけを読みます。こちらからは何も送りません。\n\n新しいバージョンがあ"
                            "れば、起動したときに案内のウインドウを出します。そのウインドウからインストールできます。"
                            "\n\n「自動でインストールする」をオンにすると、案内のウインドウを出さずにダウンロードし"
                            "ておき、OVタヴレルを終了したときに入れ替えます。"));
}

// Turns a pointer to a Settings field into a getter and setter pair; &Settings::historyLimit, for
// example, gives a Binding<qint64>. The getter reads the model on every call and keeps no copy.
// The setter goes through editSettings() instead of touching the field, so the change passes
// through the model. Both capture this, so a binding must not be used after the tab is gone.
template <typename T> Binding<T> GeneralSettings::setting(T Settings::*field)
{
    return {[this, field] { return m_model.settings().*field; },
            [this, field](const T& value) { m_model.editSettings([&](Settings& s) { s.*field = value; }); }};
}

// The history limit is copied at the start, so the first settings change has something to be
// compared with and does not trim without need.
GeneralSettings::GeneralSettings(AppModel& model, LoginItem& login, UpdateChecker& checker, int lw, QWidget* parent)
    : QWidget(parent), m_model(model), m_login(login), m_lw(lw), m_historyLimit(model.settings().historyLimit)
{
    constexpr std::array appearances{AppAppearance::automatic, AppAppearance::light, AppAppearance::dark};
    constexpr std::array closeActions{CloseAction::quit, CloseAction::menubar};
    m_appearance =
        new SegmentedChoice<AppAppearance>(optionsOf(appearances, appearanceLabel), setting(&Settings::appearance));
    m_close = new SegmentedChoice<CloseAction>(optionsOf(closeActions, closeLabel), setting(&Settings::closeAction));
    auto* closeTip = new InfoTip(
        L(QStringLiteral("「アプリを終了」は、ウインドウを閉じると、動いていても停止して終了します。\n「メニューバーに"
                         "残す」は、ウインドウを隠してメニューバーに残ります。停止している間も、そこからプリセットや"
                         "時間を選んで始められます。")));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(8);
    column->addWidget(new FieldRow(L(QStringLiteral("外観")), lw, m_appearance));
    column->addWidget(
        new FieldRow(L(QStringLiteral("ウインドウを閉じたら")), lw, FieldLayout::row({m_close, closeTip}, 8)));
    // loginRows() also creates m_loginNote, which the next line adds. Swapping the two lines would
    // add a null pointer.
    column->addWidget(loginRows());
    column->addWidget(m_loginNote);
    // Without a lid these rows are never created and their pointers stay null, as does
    // m_closedChoice; refreshAuth() and refresh() check for that.
    if (Edition::hasLid)
        addAuthRows(column);
    column->addWidget(new FieldRow(L(QStringLiteral("履歴")), lw, historyRow()));
    column->addWidget(new FieldRow(L(QStringLiteral("様子を読む間隔")), lw, intervalRow(false)));
    // The empty field label places this row under the open interval as a second line of the same
    // setting.
    if (Edition::hasLid)
        column->addWidget(new FieldRow(QString(), lw, intervalRow(true)));
    column->addWidget(new FieldRow(L(QStringLiteral("新しいバージョン")), lw, updateRow()));
    m_autoInstall = new AutoInstallRow;
    column->addWidget(new FieldNote(lw, m_autoInstall));
    m_updateStatus = new UpdateStatus(checker);
    column->addWidget(new FieldNote(lw, m_updateStatus));
    column->addStretch();
    setFixedWidth(tabWidth);

    // Goes through a slot of its own because a new history limit also has to trim the history; the
    // other changes only need the controls read again.
    connect(&model, &AppModel::settingsChanged, this, &GeneralSettings::settingsChanged);
    connect(&model, &AppModel::historyChanged, this, &GeneralSettings::refresh);
    connect(&model, &AppModel::busyMessageChanged, this, &GeneralSettings::refresh);
    connect(&model, &AppModel::touchIDSudoChanged, this, &GeneralSettings::refreshAuth);
    connect(&model, &AppModel::touchIDAvailabilityChanged, this, &GeneralSettings::refreshAuth);
    connect(&model, &AppModel::touchIDTargetChanged, this, &GeneralSettings::touchIDTargetChanged);
    connect(&login, &LoginItem::enabledChanged, this, &GeneralSettings::refreshLogin);
    connect(&login, &LoginItem::needsApprovalChanged, this, &GeneralSettings::refreshLogin);
    connect(&login, &LoginItem::messageChanged, this, &GeneralSettings::refreshLogin);
    // The signals report only later changes, so each group reads its first state here, after all
    // the widgets exist. The last call also opens the sheet if a target is already set.
    refresh();
    refreshLogin();
    refreshAuth();
    touchIDTargetChanged();
}

// Returns only the switch's row. The note with the button and the caution is left in m_loginNote
// for the constructor to place below it.
QWidget* GeneralSettings::loginRows()
{
    m_loginToggle = new SwitchToggle(L(QStringLiteral("ログイン時に開く")));
    // The entry decides: the switch shows what the desktop now has, even when setting it failed.
    connect(m_loginToggle, &QAbstractButton::clicked, this, [this](bool on) {
        m_login.set(on);
        // The click has already flipped the switch. If set() leaves the entry as it was, no change
        // signal need follow, so the switch is put right here.
        refreshLogin();
    });

    m_approve = new ActionButton(ActionKind::small, L(QStringLiteral("システム設定を開く")));
    connect(m_approve, &QAbstractButton::clicked, this, [] { OutsideSettings::openLoginItems(); });
    m_loginCaution = new CautionLine(QString());
    // The caution's first line sits on the button's text baseline.
    const QFontMetrics button(ActionLook::of(ActionKind::small).font);
    const QFontMetrics note(UIType::note());
    const int height = ActionLook::of(ActionKind::small).height;
    auto* captionBox = new QWidget;
    auto* captionLayout = new QVBoxLayout(captionBox);
    // The first two terms give the baseline of text centred in the button; taking off the note's
    // ascent gives the top margin. With a height of 24, a button font of height 16 and ascent 12,
    // and a note ascent of 10, that is 4 + 12 - 10 = 6. The limit at 0 covers a note font with a
    // larger ascent, as a margin should not go negative.
    captionLayout->setContentsMargins(0, std::max(0, (height - button.height()) / 2 + button.ascent() - note.ascent()),
                                      0, 0);
    captionLayout->addWidget(m_loginCaution);
    QSizePolicy wraps(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Marks the height as depending on the width, as it does for text that wraps.
    wraps.setHeightForWidth(true);
    captionBox->setSizePolicy(wraps);
    auto* noteRow = new QWidget;
    noteRow->setSizePolicy(wraps);
    auto* noteLayout = new QHBoxLayout(noteRow);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(10);
    noteLayout->addWidget(m_approve, 0, Qt::AlignTop);
    noteLayout->addWidget(captionBox, 1, Qt::AlignTop);
    m_loginNote = new FieldNote(m_lw, noteRow);
    return new FieldRow(L(QStringLiteral("起動")), m_lw, m_loginToggle);
}

// Called only in editions with a lid. It sets m_auth and both notes together, so refreshAuth() can
// judge by m_auth whether any of them exist.
void GeneralSettings::addAuthRows(QLayout* column)
{
    // This choice is not a Settings field. It reads and writes the model's Touch ID state
    // directly, and the sheet opens when the model announces a target, not from this click.
    m_auth = new SegmentedChoice<bool>(
        {{true, L(QStringLiteral("Touch ID"))}, {false, L(QStringLiteral("パスワード"))}},
        {[this] { return m_model.touchIDSudo(); }, [this](const bool& on) { m_model.setTouchIDSudo(on); }});
    auto* tip = new InfoTip(
        L(QStringLiteral("閉じたときの設定を変えるときの認証です。\n\nTouch ID にすると、パスワードの代わりに Touch "
                         "ID で確認できます。ターミナルで管理者の確認が出るときも、Touch ID "
                         "で通ります。切り替えるときに管理者のパスワードを 1回入れます。")));
    column->addWidget(new FieldRow(L(QStringLiteral("認証")), m_lw, FieldLayout::row({m_auth, tip}, 8)));

    m_unavailableCaution = new CautionLine(QString());
    m_unavailableNote = new FieldNote(m_lw, m_unavailableCaution);
    column->addWidget(m_unavailableNote);

    auto* laptop = new MIcon(QStringLiteral("laptop_mac"), 16, false);
    laptop->setColor(Theme::sub());
    // The icon gets its own box so that it can be moved down to the first line of the note. The
    // stretch below keeps it there when the text wraps onto more lines.
    auto* iconBox = new QWidget;
    auto* iconLayout = new QVBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, BaselineAlign::iconOffset(UIType::note(), 16), 0, 0);
    iconLayout->addWidget(laptop);
    iconLayout->addStretch();
    m_lidText = new TextLabel(QString(), UIType::note(), Theme::sub());
    m_lidText->setWrapping(true);
    auto* lidRow = new QWidget;
    QSizePolicy wraps(QSizePolicy::Preferred, QSizePolicy::Preferred);
    wraps.setHeightForWidth(true);
    lidRow->setSizePolicy(wraps);
    auto* lidLayout = new QHBoxLayout(lidRow);
    lidLayout->setContentsMargins(0, 0, 0, 0);
    lidLayout->setSpacing(6);
    lidLayout->addWidget(iconBox, 0, Qt::AlignTop);
    lidLayout->addWidget(m_lidText, 1, Qt::AlignTop);
    m_lidNote = new FieldNote(m_lw, lidRow);
    column->addWidget(m_lidNote);
}

QWidget* GeneralSettings::historyRow()
{
    // Choosing a limit only stores it; settingsChanged() notices the difference and has the
    // history trimmed.
    m_historyChoice =
        new SegmentedChoice<qint64>(optionsOf(Settings::historyLimits, countLabel), setting(&Settings::historyLimit));
    m_clearHistory = new ActionButton(ActionKind::small, L(QStringLiteral("履歴を削除")));
    connect(m_clearHistory, &QAbstractButton::clicked, this, &GeneralSettings::clearHistory);
    return FieldLayout::row({m_historyChoice, m_clearHistory}, 8);
}

// Besides returning the row's content, each call stores the choice it creates, m_closedChoice or
// m_openChoice, for refresh() to use.
QWidget* GeneralSettings::intervalRow(bool closed)
{
    if (closed) {
        m_closedChoice = new SegmentedChoice<qint64>(optionsOf(Settings::infoClosedChoices, &intervalLabel),
                                                     setting(&Settings::infoClosedSeconds));
        auto* tip = new InfoTip(
            L(QStringLiteral("動いているあいだに MacBook "
                             "を閉じると、温度だけをこの間隔で読み、閉じていたあいだの最高を記録します。開けたと"
                             "きに温度の下に表示し、履歴にも残します。\n\n短いほど最高温度を取りこぼしにくくなり、長い"
                             "ほどバッテリーの消費"
                             "をおさえられます。\n\n「オフ」にすると、開いているときは温度などの行を表示せず、閉じてい"
                             "るときは記録しません"
                             "。温度の通知は「通知」の設定に従います。")));
        return FieldLayout::row({columnLabel(L(QStringLiteral("閉じているとき"))), m_closedChoice, tip}, 8);
    }
    m_openChoice = new SegmentedChoice<qint64>(optionsOf(Settings::infoOpenChoices, &intervalLabel),
                                               setting(&Settings::infoOpenSeconds));
    // Without a lid there is just one interval, so no label is needed to tell open from closed.
    if (!Edition::hasLid)
        return m_openChoice;
    return FieldLayout::row({columnLabel(L(QStringLiteral("開いているとき"))), m_openChoice}, 8);
}

QWidget* GeneralSettings::updateRow()
{
    m_checkUpdates = new SwitchToggle(L(QStringLiteral("1日1回確認する")));
    // clicked comes from the user only. The setChecked() call in refresh() does not raise it, so
    // showing a stored value never writes it back.
    connect(m_checkUpdates, &QAbstractButton::clicked, this,
            [this](bool on) { m_model.editSettings([on](Settings& s) { s.checkUpdates = on; }); });
    return FieldLayout::row({m_checkUpdates, new InfoTip(updateHelpText())}, 8);
}

void GeneralSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Login items can be changed in the system's own settings while this tab is hidden, so the
    // state is read again at each showing.
    m_login.refresh();
    m_autoInstall->refresh();
}

void GeneralSettings::refresh()
{
    const Settings& settings = m_model.settings();
    // Disabling the tab disables its children too, the authentication choice included, so no
    // control can start a change while the model is busy.
    setEnabled(!m_model.isBusy());
    // The choices have different value types, so the list names their common base explicitly. The
    // null check is for m_closedChoice, which is missing without a lid.
    for (SegmentedChoiceBase* choice : std::initializer_list<SegmentedChoiceBase*>{
             m_appearance, m_close, m_historyChoice, m_openChoice, m_closedChoice})
        if (choice)
            choice->refresh();
    m_clearHistory->setEnabled(!m_model.history().isEmpty());
    m_checkUpdates->setChecked(settings.checkUpdates);
    // The install row is told whether the daily check is on.
    m_autoInstall->setCheckUpdates(settings.checkUpdates);
}

void GeneralSettings::settingsChanged()
{
    if (m_model.settings().historyLimit != m_historyLimit) {
        // Stored before trimming, so that a signal raised by the trim and leading back here finds
        // equal values and does not trim again. Going from 100 to 50 trims once; a later change of
        // appearance compares 50 with 50 and skips it.
        m_historyLimit = m_model.settings().historyLimit;
        m_model.trimHistory();
    }
    refresh();
}

void GeneralSettings::refreshLogin()
{
    m_loginToggle->setChecked(m_login.enabled());
    // An empty message hides the whole note, so the approval button shows only when there is a
    // message and approval is needed.
    m_loginNote->setVisible(!m_login.message().isEmpty());
    m_approve->setVisible(m_login.needsApproval());
    m_loginCaution->setText(m_login.message());
}

void GeneralSettings::refreshAuth()
{
    // Null in editions without a lid, where the two notes used below do not exist either.
    if (!m_auth)
        return;
    m_auth->refresh();
    const bool unavailable = m_model.touchIDBlocked();
    m_auth->setEnabled(!unavailable);
    Themed::setOpacity(m_auth, unavailable ? blocked : 1);

    const TouchIDSudo::Availability availability = m_model.touchIDAvailability();
    m_unavailableNote->setVisible(unavailable);
    m_unavailableCaution->setText(availability.reason);
    // The closed lid is tested separately from the blocked state, so each note follows its own
    // condition.
    const bool lidClosed = availability.kind == TouchIDSudo::Availability::Kind::lidClosed;
    m_lidNote->setVisible(lidClosed);
    // With Touch ID on, the text says that the password stands in until the lid opens; with it
    // off, that Touch ID cannot be used for now.
    m_lidText->setText(
        m_model.touchIDSudo()
            ? L(QStringLiteral("MacBook を閉じているあいだはパスワードで確認します。開けると Touch ID "
                               "に戻ります"))
            : L(QStringLiteral("MacBook を閉じているあいだは Touch ID が使えません（開けると使えます）")));
}

void GeneralSettings::clearHistory()
{
    const int count = static_cast<int>(m_model.history().size());
    // An empty history returns before any question is asked; otherwise nothing is deleted until
    // the user agrees.
    if (count == 0 || !Alerts::confirmClearHistory(count))
        return;
    m_model.clearHistory();
}

// The target has three states: none closes the sheet, true asks to turn Touch ID on and false to
// turn it off.
void GeneralSettings::touchIDTargetChanged()
{
    const std::optional<bool> target = m_model.touchIDTarget();
    if (!target) {
        closeSheet();
        return;
    }
    m_sheetEnable = *target;
    openSheet(m_sheetEnable);
}

// The sheet keeps the wording it opened with until it has closed.
void GeneralSettings::openSheet(bool enable)
{
    // A further target change while the sheet is up leaves the open one in place.
    if (m_sheet)
        return;
    auto* dialog = new TouchIDDialog(m_model, window());
    Themed::setColor(dialog, QPalette::Window, Theme::ground());
    m_sheetView = new TouchIDSheet(m_model, enable);
    SheetDialog::setUp(*dialog, m_sheetView);
    m_sheet = dialog;
    // show() returns at once, unlike exec(), so the sheet's end arrives later through
    // touchIDTargetChanged().
    dialog->show();
}

void GeneralSettings::closeSheet()
{
    if (!m_sheet)
        return;
    QDialog* dialog = m_sheet;
    // Cleared before hiding, so sheet() reports no sheet from here on and openSheet() can make a
    // new one without waiting for the deletion.
    m_sheet = nullptr;
    dialog->hide();
    // Deletion waits for the event loop, because the close may have started inside the dialog's
    // own reject().
    dialog->deleteLater();
}
