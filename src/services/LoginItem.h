#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Opening the application at login, through the desktop's autostart entry. Nothing is stored
// here: the entry is the only state, read again by every refresh().
class LoginItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(bool needsApproval READ needsApproval NOTIFY needsApprovalChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    explicit LoginItem(QObject* parent = nullptr);

    // The system's item, made by the shell (SystemObjects); for the shell and the modes above it.
    static LoginItem& shared();

    bool enabled() const { return m_enabled; }
    bool needsApproval() const { return m_needsApproval; }
    // The approval hint or the last failure; empty when there is nothing to say.
    QString message() const { return m_message; }

    void refresh();
    void set(bool on);
    // Shows where the entry lives; false when nothing showed it.
    static bool openSettings();
    static QString settingsFolder();
    // Tests answer in place of the file manager; an empty opener goes back to it.
    static void setOpenerForTesting(std::function<bool()> opener);

    // What the entry starts: the application with "--hidden", so that it opens without a window.
    static QStringList command();

Q_SIGNALS:
    void enabledChanged();
    void needsApprovalChanged();
    void messageChanged();

private:
    void publish(bool enabled, bool needsApproval, const QString& message);

    bool m_enabled = false;
    bool m_needsApproval = false;
    QString m_message;
};
