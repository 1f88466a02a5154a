/*
 * Lays out one or two permission steps in a column and keeps them in line with the notifier and
 * the login item. The timer, the application's activation and the show event lead to recheck(),
 * which only asks the two services to look again. Their change signals then reach refresh(), which
 * compares their state with the one last shown and gives a step a new state and action when they
 * differ. After that it sets the hint and the close button from ready(). Each action is a new
 * widget whose ownership passes to its step.
 */
#include "shell/OnboardingView.h"

#include "model/AppInfo.h"
#include "model/L.h"
#include "services/LoginItem.h"
#include "services/Notifier.h"
#include "shell/OnboardingSteps.h"
#include "ui/ActionButton.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "views/OutsideSettings.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int sheetWidth = 540;

// The box that holds the steps, on the surface colour.
class StepsBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
        painter.fillPath(box, Theme::surface().now());
    }
};

class Line : public QWidget {
public:
    Line() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::line().now()); }
};

// The label is made without a parent; it gets one from the layout it ends up in.
TextLabel* wrapping(const QString& text, const QFont& font, const ColorPair& color)
{
    auto* label = new TextLabel(text, font, color);
    label->setWrapping(true);
    return label;
}

QWidget* openSettingsButton(const std::function<void()>& open)
{
    auto* button = new ActionButton(ActionKind::raisedSmall, L(QStringLiteral("システム設定を開く")));
    // The button is also the context object, so the connection and its callback end with the
    // button.
    QObject::connect(button, &QAbstractButton::clicked, button, open);
    return button;
}

} // namespace

// Whether there is a login step is settled once, here: m_showsLogin is const. An approval given
// later marks the step done instead of removing it, and one that becomes pending later adds no
// step.
OnboardingView::OnboardingView(Notifier& notifier, LoginItem& login, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_notifier(notifier), m_login(login), m_onClose(std::move(onClose)),
      m_showsLogin(login.needsApproval()),
      m_notifyStep(new PermissionStep(
          1, QStringLiteral("notifications"), L(QStringLiteral("通知")), true,
          L(QStringLiteral("終わる少し前と、終わったときに通知を出します。予告の通知から延長もできます。")))),
      m_hint(wrapping(L(QStringLiteral("あとで許可するときは、「設定…」（⌘,）の「一般」から同じことができます。")),
                      UIType::note(), Theme::sub())),
      m_close(new ActionButton(ActionKind::sub, QString()))
{
    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(
        new TextLabel(L(QStringLiteral("%@を使う準備"), AppInfo::name()), UIType::title(), Theme::ink()));
    heading->addWidget(wrapping(
        L(QStringLiteral("macOS の許可を確認します。許可しなくても、スリープさせない機能はそのまま使えます。")),
        UIType::body(), Theme::sub()));

    auto* box = new StepsBox;
    auto* steps = new QVBoxLayout(box);
    steps->setContentsMargins(16, 16, 16, 16);
    steps->setSpacing(12);
    steps->addWidget(m_notifyStep);
    // Without this branch m_loginStep stays null, which refresh() tests before it touches the
    // step.
    if (m_showsLogin) {
        m_loginStep =
            new PermissionStep(2, QStringLiteral("login"), L(QStringLiteral("ログイン時に開く")), false,
                               L(QStringLiteral("Mac にログインしたときに、%@を開きます。"), AppInfo::name()));
        steps->addWidget(new Line);
        steps->addWidget(m_loginStep);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_close);
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (m_onClose)
            m_onClose();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addLayout(heading);
    column->addWidget(box);
    column->addWidget(m_hint);
    column->addLayout(buttons);
    setFixedWidth(sheetWidth);

    m_tick.setInterval(2000);
    connect(&m_tick, &QTimer::timeout, this, &OnboardingView::recheck);
    m_tick.start();
    // The application object outlives the sheet; with this as the context the connection ends when
    // the sheet is destroyed.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            recheck();
    });
    connect(&notifier, &Notifier::statusChanged, this, &OnboardingView::refresh);
    connect(&notifier, &Notifier::requestingChanged, this, &OnboardingView::refresh);
    connect(&login, &LoginItem::needsApprovalChanged, this, &OnboardingView::refresh);
    // Nothing has been recorded as shown yet, so this first call fills in every step there is. It
    // also gives the close button its label, kind and key, as it was made with an empty text.
    refresh();
}

bool OnboardingView::ready() const
{
    // The login item counts only if its step is on the sheet. With notifications allowed,
    // m_showsLogin false and an approval pending, the second part is !(false && true), so the
    // sheet is ready.
    return m_notifier.status() == Notifier::Status::allowed && !(m_showsLogin && m_login.needsApproval());
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A sheet that is shown again need not wait up to 2 seconds for the next tick.
    recheck();
}

void OnboardingView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Theme::ground().now());
}

// Reads no result itself: what has changed comes back through the signals connected in the
// constructor, and these call refresh().
void OnboardingView::recheck()
{
    m_notifier.refresh();
    m_login.refresh();
}

// Called by refresh() for every status but allowed. When notifications are off it gives
// instructions for the system settings; otherwise it gives a button that makes the request. The
// widget has no parent here, and the step given it through setState() owns it.
QWidget* OnboardingView::notificationAction()
{
    if (m_notifier.status() == Notifier::Status::off) {
        return new PermissionSteps(L(QStringLiteral("通知がオフになっています。システム設定でオンにしてください。")),
                                   {L(QStringLiteral("「システム設定を開く」をクリックする")),
                                    L(QStringLiteral("「通知を許可」をオンにする")),
                                    L(QStringLiteral("このウインドウに戻る（自動で確認し直します）"))},
                                   openSettingsButton([this] { OutsideSettings::openNotifications(m_notifier); }));
    }
    auto* action = new QWidget;
    auto* column = new QVBoxLayout(action);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const bool requesting = m_notifier.requesting();
    auto* allow = new ActionButton(ActionKind::raisedSmall, requesting ? L(QStringLiteral("確認を出しています…"))
                                                                       : L(QStringLiteral("許可する")));
    // Set once per widget: a change of the status or of the request flag makes refresh() build a
    // new action, so this button needs no update of its own. It is disabled while a request runs,
    // so a second one can't be started from it.
    allow->setEnabled(!requesting && m_notifier.status() != Notifier::Status::unknown);
    connect(allow, &QAbstractButton::clicked, this, [this] { m_notifier.request(); });
    // The alignment keeps the button at its own width; without it the column would stretch it.
    column->addWidget(allow, 0, Qt::AlignLeading);
    column->addWidget(wrapping(L(QStringLiteral("macOS の確認が出たら「許可」をクリックしてください。")),
                               UIType::note(), Theme::sub()));
    return action;
}

// Has one form only, so refresh() needs to compare no more than the approval flag. The lead is
// empty, and the new widget passes to the login step.
QWidget* OnboardingView::loginAction()
{
    return new PermissionSteps(
        QString(),
        {L(QStringLiteral("「システム設定を開く」をクリックする（「一般」→「ログイン項目と機能拡張」が開きます）")),
         L(QStringLiteral("「ログイン時に開く」の一覧で「%@」をオンにする"), AppInfo::name()),
         L(QStringLiteral("このウインドウに戻る（自動で確認し直します）"))},
        openSettingsButton(&OutsideSettings::openLoginItems));
}

void OnboardingView::refresh()
{
    // Actions are rebuilt only when what they show changes, so a button is never replaced under
    // the pointer by the periodic re-check.
    const Notifier::Status status = m_notifier.status();
    const bool requesting = m_notifier.requesting();
    // The pair holds all that the step's text and action depend on. If the status stays the same
    // and requesting goes from false to true, the second part differs and the action is rebuilt
    // with its button disabled; a later call with the same pair leaves it alone. Whatever else the
    // action comes to show must join this comparison.
    if (!m_shownNotify || m_shownNotify->first != status || m_shownNotify->second != requesting) {
        m_shownNotify = std::pair(status, requesting);
        if (status == Notifier::Status::allowed)
            m_notifyStep->setState(PermissionState::done(), nullptr);
        else if (status == Notifier::Status::off)
            m_notifyStep->setState(PermissionState::needed(L(QStringLiteral("許可されていません"))),
                                   notificationAction());
        else
            m_notifyStep->setState(PermissionState::needed(L(QStringLiteral("まだ許可されていません"))),
                                   notificationAction());
    }
    const bool approval = m_login.needsApproval();
    // An empty optional is unequal to both true and false, so the first call sets the step even
    // when no approval is pending.
    if (m_loginStep && m_shownApproval != approval) {
        m_shownApproval = approval;
        if (approval)
            m_loginStep->setState(PermissionState::needed(L(QStringLiteral("許可が必要です"))), loginAction());
        else
            m_loginStep->setState(PermissionState::done(), nullptr);
    }

    // This part runs on every call, as it only sets properties of widgets that stay and replaces
    // none.
    const bool isReady = ready();
    m_hint->setVisible(!isReady);
    m_close->setKind(isReady ? ActionKind::primary : ActionKind::sub);
    m_close->setLabelText(isReady ? L(QStringLiteral("始める")) : L(QStringLiteral("あとで")));
    // The button has one key at a time: Return once the sheet is ready, Escape until then.
    m_close->setShortcut(QKeySequence(isReady ? Qt::Key_Return : Qt::Key_Escape));
}
