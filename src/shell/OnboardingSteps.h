#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class MIcon;
class TextLabel;

// A permission step's state: needed, with why, or done.
struct PermissionState {
    std::optional<QString> neededText; // none: done

    static PermissionState needed(const QString& text) { return {text}; }
    static PermissionState done() { return {}; }
    bool isDone() const { return !neededText; }
};

// One numbered step of the permissions sheet: its title, detail and state, and, while the step is
// needed, its action below, indented.
class PermissionStep : public QWidget {
    Q_OBJECT

public:
    PermissionStep(int number, const QString& icon, const QString& title, bool optional, const QString& detail,
                   QWidget* parent = nullptr);

    // The action is owned by the step; null for none.
    void setState(const PermissionState& state, QWidget* action);
    QString icon() const { return m_icon; } // names the step; the sheet numbers its steps instead
    PermissionState state() const { return m_state; }
    QWidget* action() const { return m_action; }
    TextLabel* stateText() const { return m_stateText; }
    MIcon* stateIcon() const { return m_stateIcon; }

private:
    QString m_icon;
    PermissionState m_state;
    TextLabel* m_stateText;
    MIcon* m_stateIcon;
    QWidget* m_actionBox;
    QWidget* m_action = nullptr;
};

// Numbered instructions with a lead and buttons below.
class PermissionSteps : public QWidget {
    Q_OBJECT

public:
    PermissionSteps(const QString& lead, const QStringList& steps, QWidget* buttons, QWidget* parent = nullptr);
};
