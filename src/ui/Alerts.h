#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QUrl;
struct LockInfo;

// One modal alert as the user sees it.
struct AlertContent {
    QString message;
    QString informative;
    QStringList buttons;     // in the order given; the first is the default (Return) button
    int escapeIndex = 0;     // the button that Escape, or closing the alert, chooses
    bool notice = false;     // a plain notice (the about panel): the application's icon, not a warning
    QString title = {};      // the window's title; empty: the application's name
    bool selectable = false; // the informative text can be selected and copied
    bool operator==(const AlertContent&) const = default;
};

// The modal dialogs of the run engine, the launch checks and the settings. Main thread only;
// each blocks until the user answers. The questions answer true for the button that goes ahead.
namespace Alerts {

void info(const QString& title, const QString& text);
bool confirmStopOther(const LockInfo& info);
bool askContinueWithoutLid(const QString& detail, const std::optional<QString>& reason);
bool confirmClearHistory(int count);
bool confirmNewTopic();
// `fingerprint`: whether sudo takes a fingerprint, which words the restore button.
bool askRestoreLeftover(bool fingerprint);
// No program opened `address` in a browser: the user is given it to copy.
void addressNotOpened(const QUrl& address);
// The desktop has no settings program that opened its notification settings.
void notificationSettingsNotOpened();
// No file manager showed `folder`: the user is given its path to copy.
void folderNotOpened(const QString& folder);

// Shows an alert modally and gives the index of the chosen button.
using Presenter = std::function<int(const AlertContent&)>;
// Tests answer the alerts themselves; an empty presenter goes back to the message box.
void setPresenterForTesting(Presenter presenter);

// The message box for `content`, built but not shown, with the application's buttons, as wide as
// its title needs. Its texts are plain text: the lock's label and error details come from other
// programs. Shown, it is transient for the window the user works in (`OwnerWindow::current`).
std::unique_ptr<QMessageBox> messageBox(const AlertContent& content);

} // namespace Alerts
