#include "ui/Alerts.h"

#include "model/AppInfo.h"
#include "model/Fmt.h"
#include "model/L.h"
#include "services/LockFile.h"
#include "ui/ActionButton.h"
#include "ui/OwnerWindow.h"
#include "ui/QuietFocusWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// Each button carries its place in the content, since the desktop may lay them out in another order.
constexpr const char* indexProperty = "tavrelAlertIndex";

Alerts::Presenter& replacement()
{
    static Alerts::Presenter p;
    return p;
}

int showMessageBox(const AlertContent& content)
{
    const std::unique_ptr<QMessageBox> box = Alerts::messageBox(content);
    // Brought to the front even while another application is active.
    QTimer::singleShot(0, box.get(), [b = box.get()] {
        b->raise();
        b->activateWindow();
    });
    box->exec();
    const QAbstractButton* clicked = box->clickedButton();
    return clicked ? clicked->property(indexProperty).toInt() : content.escapeIndex;
}

int present(const AlertContent& content)
{
    if (replacement())
        return replacement()(content);
    return showMessageBox(content);
}

// The two-button questions: true when the button at `goAhead` was chosen.
bool ask(const QString& message, const QString& informative, const QStringList& buttons, int goAhead)
{
    const AlertContent content{message, informative, buttons, goAhead == 0 ? 1 : 0};
    return present(content) == goAhead;
}

QString twoInstancesText()
{
    return QStringLiteral("\n\n2つ同時に動かすと、片方を停止してもスリープできるようになりません。");
}

// The application's buttons; the first, the default, in the primary look. Roles let the desktop's
// own button order apply.
void addButtons(QMessageBox& box, const AlertContent& content)
{
    for (qsizetype i = 0; i < content.buttons.size(); ++i) {
        auto* button = new ActionButton(i == 0 ? ActionKind::primary : ActionKind::sub, content.buttons[i]);
        const bool declines = i == content.escapeIndex && content.buttons.size() > 1;
        box.addButton(button, declines ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        button->setProperty(indexProperty, int(i));
        if (i == 0)
            button->makeDefaultAction();
        if (i == content.escapeIndex)
            box.setEscapeButton(button);
    }
}

// A title bar may centre the title between the window's buttons on both sides and cuts what does not
// fit; the box is made wide enough for the whole title in a title bar's font. That width is only a
// floor under the buttons' own: a minimum set on the row takes the place of the one its buttons
// need, and the box, as narrow as its layout allows, would then squeeze them and cut their labels.
void fitTitle(QMessageBox& box)
{
    constexpr int titleBarButtons = 80;
    QFont font = QApplication::font();
    font.setPixelSize(14);
    font.setBold(true);
    const int needed = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + 2 * titleBarButtons;
    auto* buttons = box.findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox"));
    if (!buttons || !box.layout())
        return;
    const QMargins margins = box.layout()->contentsMargins();
    const int title = needed - margins.left() - margins.right();
    buttons->setMinimumWidth(std::max(title, buttons->minimumSizeHint().width()));
}

// Something outside the application could not be opened: a notice whose text can be copied.
void notOpened(const QString& message, const QString& informative)
{
    // "OK" is the one text not looked up.
    AlertContent content{message, informative, {QStringLiteral("OK")}, 0, true};
    content.selectable = true;
    present(content);
}

} // namespace

namespace Alerts {

void info(const QString& title, const QString& text)
{
    // "OK" is the one text not looked up.
    present({title, text, {QStringLiteral("OK")}, 0, true});
}

bool confirmStopOther(const LockInfo& info)
{
    QString informative;
    // An end beyond the calendar's range reads like a run without a fixed end.
    const QDateTime end = info.endEpoch < 1 ? QDateTime() : QDateTime::fromSecsSinceEpoch(info.endEpoch);
    if (!end.isValid()) {
        const QString label = info.label.isEmpty() ? L(QStringLiteral("無制限")) : info.label;
        informative = L(QStringLiteral("%@") + twoInstancesText(), label);
    } else {
        // Whole seconds, so that no end the file can hold overflows in milliseconds.
        const qint64 remaining = std::max<qint64>(info.endEpoch - QDateTime::currentSecsSinceEpoch(), 0);
        informative =
            L(QStringLiteral("残り %@（%@ に終わります）") + twoInstancesText(), Fmt::jp(remaining), Fmt::clock(end));
    }
    return ask(L(QStringLiteral("すでにOVタヴレルが動いています")), informative,
               {L(QStringLiteral("何もしない")), L(QStringLiteral("そちらを停止して、新しく始める"))}, 1);
}

bool askContinueWithoutLid(const QString& detail, const std::optional<QString>& reason)
{
    QString informative = reason ? *reason + QStringLiteral("\n") +
                                       L(QStringLiteral("MacBook を閉じるとスリープする状態のまま続けますか？"))
                                 : L(QStringLiteral("パスワードが違う・管理者でない、などが考えられます。\nMacBook "
                                                    "を閉じるとスリープする状態のまま続けますか？"));
    if (!detail.isEmpty())
        informative += QStringLiteral("\n\n") + detail;
    return ask(L(QStringLiteral("閉じたときの設定を変えられませんでした")), informative,
               {L(QStringLiteral("キャンセル")), L(QStringLiteral("このまま続ける"))}, 1);
}

bool confirmClearHistory(int count)
{
    return ask(L(QStringLiteral("履歴を %@件すべて削除しますか？"), QString::number(count)),
               L(QStringLiteral("この操作は取り消せません。プリセットは消えません。")),
               {L(QStringLiteral("キャンセル")), L(QStringLiteral("削除"))}, 1);
}

bool confirmNewTopic()
{
    return ask(L(QStringLiteral("送り先を作り直しますか？")),
               L(QStringLiteral(
                   "今の送り先には届かなくなります。iPhone の ntfy アプリで、新しい送り先を購読し直してください。")),
               {L(QStringLiteral("キャンセル")), L(QStringLiteral("作り直す"))}, 1);
}

bool askRestoreLeftover(bool fingerprint)
{
    const QString restore = fingerprint ? L(QStringLiteral("元に戻す（Touch ID で確認）"))
                                        : L(QStringLiteral("元に戻す（パスワードが必要です）"));
    return ask(L(QStringLiteral("「MacBook を閉じてもスリープさせない」設定が残っています")),
               L(QStringLiteral("このままだと、閉じてもスリープせず、バッテリーが減って熱を持ちます。前回のOVタヴレルが"
                                "途中で停止したか、別のアプリが設定したものです。")),
               {restore, L(QStringLiteral("そのままにする"))}, 0);
}

void addressNotOpened(const QUrl& address)
{
    notOpened(L(QStringLiteral("ブラウザで開けませんでした")),
              L(QStringLiteral("このアドレスをコピーして、ブラウザで開いてください。")) + QStringLiteral("\n\n") +
                  address.toDisplayString());
}

void notificationSettingsNotOpened()
{
    notOpened(L(QStringLiteral("通知の設定を開けませんでした")),
              L(QStringLiteral("デスクトップの設定の「通知」で、%@の通知をオンにしてください。"), AppInfo::name()));
}

void folderNotOpened(const QString& folder)
{
    notOpened(L(QStringLiteral("フォルダを開けませんでした")),
              L(QStringLiteral("ファイルマネージャで、このフォルダを開いてください。")) + QStringLiteral("\n\n") +
                  folder);
}

void setPresenterForTesting(Presenter presenter)
{
    replacement() = std::move(presenter);
}

std::unique_ptr<QMessageBox> messageBox(const AlertContent& content)
{
    auto box = std::make_unique<QMessageBox>();
    const QIcon appIcon = QApplication::windowIcon();
    if (content.notice && !appIcon.isNull())
        box->setIconPixmap(appIcon.pixmap(QSize(64, 64), box->devicePixelRatioF()));
    else
        box->setIcon(content.notice ? QMessageBox::Information : QMessageBox::Warning);
    box->setWindowTitle(content.title.isEmpty() ? AppInfo::name() : content.title);
    box->setTextFormat(Qt::PlainText);
    box->setText(content.message);
    box->setInformativeText(content.informative);
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informative->setTextFormat(Qt::PlainText);
        if (content.selectable)
            informative->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    addButtons(*box, content);
    fitTitle(*box);
    QuietFocus::install(box.get());
    // Kept above the window it was opened from, which it blocks.
    OwnerWindow::keepTransientFor(*box, &OwnerWindow::current);
    return box;
}

} // namespace Alerts
