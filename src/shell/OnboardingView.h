#pragma once

#include "services/Notifier.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class ActionButton;
class LoginItem;

class PermissionStep;
class TextLabel;

// The permissions sheet: notifications (optional) and, when the login item waits for approval,
// that approval. It checks the permissions again every 2 seconds and whenever the application
// becomes active, so the user can switch to the desktop's settings and come back.
class OnboardingView : public QWidget {
    Q_OBJECT

public:
    OnboardingView(Notifier& notifier, LoginItem& login, std::function<void()> onClose, QWidget* parent = nullptr);

    // Notifications allowed and, when the login step is shown, no approval pending.
    bool ready() const;
    bool showsLogin() const { return m_showsLogin; }

    PermissionStep* notificationStep() const { return m_notifyStep; }
    PermissionStep* loginStep() const { return m_loginStep; }
    TextLabel* laterHint() const { return m_hint; }
    ActionButton* closeButton() const { return m_close; }
    const QTimer& recheckTimer() const { return m_tick; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* notificationAction();
    QWidget* loginAction();
    void recheck();
    void refresh();

    Notifier& m_notifier;
    LoginItem& m_login;
    std::function<void()> m_onClose;
    const bool m_showsLogin;
    QTimer m_tick;
    PermissionStep* m_notifyStep;
    PermissionStep* m_loginStep = nullptr;
    TextLabel* m_hint;
    ActionButton* m_close;
    std::optional<std::pair<Notifier::Status, bool>> m_shownNotify; // the status and request flag shown
    std::optional<bool> m_shownApproval;
};
