#pragma once

#include <QWidget>

class AppModel;
class CautionLine;
class ClamshellBadge;
class FieldNote;
class FieldRow;
class InfoTip;
class SwitchToggle;
class SystemWatch;
class TextLabel;

// The lid-closed rows of the setup screen: the clamshell badge while the computer runs closed on
// an external display, the switch with its explanation, and a note or a warning under it.
class LidSection : public QWidget {
    Q_OBJECT

public:
    LidSection(AppModel& model, SystemWatch& system, QWidget* parent = nullptr);

    FieldRow* badgeRow() const { return m_badgeRow; }
    FieldRow* switchRow() const { return m_switchRow; }
    SwitchToggle* lidSwitch() const { return m_switch; }
    TextLabel* switchLabel() const { return m_switchLabel; }
    // The switch with its text and info button; a low battery that blocks it fades the track only.
    QWidget* switchBox() const { return m_switchBox; }
    InfoTip* infoTip() const { return m_info; }
    FieldNote* cautionNote() const { return m_cautionNote; }
    CautionLine* caution() const { return m_caution; }
    FieldNote* offNote() const { return m_offNote; }
    TextLabel* offText() const { return m_offText; }

    static QString infoText(bool touchID);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void switched(bool on);

    AppModel& m_model;
    SystemWatch& m_system;
    FieldRow* m_badgeRow;
    FieldRow* m_switchRow;
    SwitchToggle* m_switch;
    TextLabel* m_switchLabel;
    QWidget* m_switchBox = nullptr;
    InfoTip* m_info;
    FieldNote* m_cautionNote;
    CautionLine* m_caution;
    FieldNote* m_offNote;
    TextLabel* m_offText;
};
