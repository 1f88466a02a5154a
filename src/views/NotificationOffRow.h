#pragma once

#include <QWidget>

class ActionButton;
class Notifier;
class TextLabel;

// A warning line on the setup and running screens, shown only while notifications are off or
// were never asked for; otherwise hidden and taking no space.
class NotificationOffRow : public QWidget {
    Q_OBJECT

public:
    explicit NotificationOffRow(Notifier& notifier, QWidget* parent = nullptr);

    TextLabel* message() const { return m_message; }
    ActionButton* button() const { return m_button; }

private:
    void refresh();
    void clicked();

    Notifier& m_notifier;
    TextLabel* m_message;
    ActionButton* m_button;
};
