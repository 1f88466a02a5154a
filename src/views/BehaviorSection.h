#pragma once

#include <QWidget>

class AppModel;
class ConditionsField;
class DimMinutesMenu;
class FieldRow;
class LidSection;
class Notifier;
class NotificationOffRow;
class SectionTitle;
class SegmentedChoiceBase;
class SystemWatch;

// How the next run behaves: the display, the end action, the run conditions and the lid-closed
// mode. Every control writes the model's settings at once and shows them as they change.
class BehaviorSection : public QWidget {
    Q_OBJECT

public:
    BehaviorSection(AppModel& model, SystemWatch& system, Notifier& notifier, QWidget* parent = nullptr);

    SectionTitle* title() const { return m_title; }
    SegmentedChoiceBase* displayChoice() const { return m_display; }
    DimMinutesMenu* dimMenu() const { return m_dim; }
    SegmentedChoiceBase* thenChoice() const { return m_then; }
    ConditionsField* conditions() const { return m_conditions; }
    LidSection* lid() const { return m_lid; } // null in a build without a lid
    NotificationOffRow* notificationRow() const { return m_notifications; }

private:
    QWidget* makeDisplayRow();
    QWidget* makeThenRow();
    void refresh();

    AppModel& m_model;
    SectionTitle* m_title = nullptr;
    SegmentedChoiceBase* m_display = nullptr;
    DimMinutesMenu* m_dim = nullptr;
    SegmentedChoiceBase* m_then = nullptr;
    ConditionsField* m_conditions = nullptr;
    LidSection* m_lid = nullptr;
    NotificationOffRow* m_notifications = nullptr;
};
