#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

class LoginItem;
class Notifier;
class QWidget;

// The application's side of the permissions sheet: offered shortly after launch, when a
// permission needs attention, the user has not dismissed it for this version here, and the main
// window is free; shown as a sheet of the main window.
class OnboardingOffer : public QObject {
    Q_OBJECT

public:
    // `delayMs` is the wait before each look at the main window.
    OnboardingOffer(QWidget* mainWindow, Notifier& notifier, LoginItem& login, int delayMs = 1000,
                    QObject* parent = nullptr);

    // Start-up calls it with 0; while another sheet or a modal window is open it looks again, up
    // to 60 more times, then gives up for this launch.
    void maybeShow(int attempt = 0);
    void show();

    QDialog* sheet() const { return m_sheet; }

    static constexpr int maxAttempts = 60;

private:
    bool mainWindowBusy() const;
    void close();

    QPointer<QWidget> m_window;
    Notifier& m_notifier;
    LoginItem& m_login;
    int m_delayMs;
    QPointer<QDialog> m_sheet;
};
