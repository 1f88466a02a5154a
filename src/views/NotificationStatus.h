#pragma once

#include <QWidget>

#include <functional>

class ActionButton;
class MIcon;
class Notifier;
class TextLabel;

// This computer's notification permission with its buttons: ask or open the settings, show the
// steps, and the state.
class NotificationStatus : public QWidget {
    Q_OBJECT

public:
    NotificationStatus(Notifier& notifier, std::function<void()> showGuide, QWidget* parent = nullptr);

    ActionButton* permissionButton() const { return m_permission; }
    ActionButton* guideButton() const { return m_guide; }
    TextLabel* stateText() const { return m_state; }
    MIcon* stateIcon() const { return m_icon; }

private:
    void refresh();
    void permissionClicked();

    Notifier& m_notifier;
    ActionButton* m_permission;
    ActionButton* m_guide;
    TextLabel* m_state;
    MIcon* m_icon;
};
