#pragma once

#include "model/NotifyEvent.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>

class ActionButton;
class AppModel;
class InfoTip;
class Notifier;
class NotificationStatus;
class PushResultLine;
class PushSender;
class QCheckBox;

class QLabel;
class SwitchToggle;
class TextLabel;
class TopicCode;

// The notification tab of the settings window: which events reach this computer and the phone,
// this computer's permission, the phone switch and the push destination with its QR code.
// Every choice is written into the model's settings at once.
class NotifySettings : public QWidget {
    Q_OBJECT

public:
    NotifySettings(AppModel& model, PushSender& push, Notifier& notifier, int lw = 150, int colW = 110,
                   QWidget* parent = nullptr);

    // The guide sheet's content: the shell gives the permissions view, whose close action it is
    // handed.
    using GuideFactory = std::function<QWidget*(std::function<void()> close)>;
    static void setGuide(GuideFactory factory);

    QCheckBox* macBox(NotifyEvent event) const { return m_macBoxes.value(event); }
    QCheckBox* phoneBox(NotifyEvent event) const { return m_phoneBoxes.value(event); }
    TextLabel* phoneHeading() const { return m_phoneHeading; }
    NotificationStatus* status() const { return m_status; }
    SwitchToggle* pushSwitch() const { return m_pushSwitch; }
    InfoTip* pushHelp() const { return m_pushHelp; }
    QWidget* destination() const { return m_destination; }
    TopicCode* code() const { return m_code; }
    QLabel* topicText() const { return m_topic; }
    ActionButton* copyButton() const { return m_copy; }
    ActionButton* renewButton() const { return m_renew; }
    ActionButton* testButton() const { return m_test; }
    PushResultLine* resultLine() const { return m_result; }
    bool showsGuide() const { return m_guide != nullptr; }
    QDialog* guide() const { return m_guide; }

    // The phone switch's help text, naming the push server.
    static QString pushHelpText();

private:
    QWidget* eventTable(int colW);
    QWidget* eventRow(NotifyEvent event, int colW);
    QWidget* pushRow();
    QWidget* destinationBlock(int lw);
    void refresh();
    void refreshResult();
    void setEvent(NotifyEvent event, bool phone, bool on);
    void setPush(bool on);
    void copyTopic();
    void renewTopic();
    void openGuide();

    AppModel& m_model;
    PushSender& m_push;
    QMap<NotifyEvent, QCheckBox*> m_macBoxes;
    QMap<NotifyEvent, QCheckBox*> m_phoneBoxes;
    QList<QWidget*> m_phoneCells;
    TextLabel* m_phoneHeading = nullptr;
    NotificationStatus* m_status = nullptr;
    SwitchToggle* m_pushSwitch = nullptr;
    InfoTip* m_pushHelp = nullptr;
    QWidget* m_destination = nullptr;
    TopicCode* m_code = nullptr;
    QLabel* m_topic = nullptr;
    ActionButton* m_copy = nullptr;
    ActionButton* m_renew = nullptr;
    ActionButton* m_test = nullptr;
    PushResultLine* m_result = nullptr;
    QPointer<QDialog> m_guide;
};
