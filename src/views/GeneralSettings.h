/*
 * Declares the settings tab, whose controls are created once in the constructor and then only
 * refreshed. Row builders fill the member pointers while they return the widgets to place, so the
 * refresh methods may run only after the building is done. The model and the login entry are held
 * by reference and have to outlive the tab. Rows that make sense only with a lid are left out in
 * other editions, and their pointers stay null.
 */
#pragma once

#include "model/Choices.h"
#include "model/Settings.h"
#include "ui/SegmentedChoice.h"
#include "views/TouchIDSheet.h"

#include <QPointer>
#include <QWidget>

class ActionButton;
class AppModel;
class AutoInstallRow;
class CautionLine;
class FieldNote;
class InfoTip;
class LoginItem;
class QDialog;
class SwitchToggle;
class TextLabel;
class UpdateChecker;
class UpdateStatus;

// The general tab of the settings window: appearance, closing, login, the lid-closed mode's
// confirmation, history, reading intervals and updates. Every control writes straight into the
// run controller's settings or calls its operations; the whole tab waits while the controller is busy.
class GeneralSettings : public QWidget {
    Q_OBJECT

public:
    // lw is the label width handed to every field row and note, which keeps their contents in one
    // column.
    GeneralSettings(AppModel& model, LoginItem& login, UpdateChecker& checker, int lw = 150, QWidget* parent = nullptr);

    // The label of a reading interval: off, whole minutes from 60 seconds, else seconds.
    static QString intervalLabel(qint64 seconds);
    static QString updateHelpText();

    SegmentedChoice<AppAppearance>* appearanceChoice() const { return m_appearance; }
    SegmentedChoice<CloseAction>* closeChoice() const { return m_close; }
    SwitchToggle* loginToggle() const { return m_loginToggle; }
    FieldNote* loginNote() const { return m_loginNote; }
    ActionButton* approveButton() const { return m_approve; }
    CautionLine* loginCaution() const { return m_loginCaution; }
    // Null in editions without a lid, as are the two notes, their texts and the closed interval
    // choice below.
    SegmentedChoice<bool>* authChoice() const { return m_auth; }
    FieldNote* unavailableNote() const { return m_unavailableNote; }
    CautionLine* unavailableCaution() const { return m_unavailableCaution; }
    FieldNote* lidNote() const { return m_lidNote; }
    TextLabel* lidText() const { return m_lidText; }
    SegmentedChoice<qint64>* historyChoice() const { return m_historyChoice; }
    ActionButton* clearHistoryButton() const { return m_clearHistory; }
    SegmentedChoice<qint64>* openIntervalChoice() const { return m_openChoice; }
    SegmentedChoice<qint64>* closedIntervalChoice() const { return m_closedChoice; }
    SwitchToggle* checkUpdatesToggle() const { return m_checkUpdates; }
    AutoInstallRow* autoInstallRow() const { return m_autoInstall; }
    UpdateStatus* updateStatus() const { return m_updateStatus; }
    // The Touch ID sheet while it is open.
    QDialog* sheet() const { return m_sheet; }
    // Not cleared along with sheet(): after closing it can still return the view until the view is
    // destroyed.
    TouchIDSheet* sheetView() const { return m_sheetView; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* loginRows();
    // Adds several rows to the column itself, while the other builders return one widget.
    void addAuthRows(QLayout* column);
    QWidget* historyRow();
    QWidget* intervalRow(bool closed);
    QWidget* updateRow();
    void refresh();
    void refreshLogin();
    void refreshAuth();
    // Trims the history if its limit has changed, then refreshes the controls.
    void settingsChanged();
    void clearHistory();
    void touchIDTargetChanged();
    void openSheet(bool enable);
    void closeSheet();
    // Defined in the .cpp, which is enough because only the code there uses it.
    template <typename T> Binding<T> setting(T Settings::*field);

    AppModel& m_model;
    LoginItem& m_login;
    int m_lw;
    bool m_sheetEnable = true; // the direction the sheet was last opened for
    // The limit last seen, kept to tell a changed limit from any other settings change.
    qint64 m_historyLimit;
    SegmentedChoice<AppAppearance>* m_appearance = nullptr;
    SegmentedChoice<CloseAction>* m_close = nullptr;
    SwitchToggle* m_loginToggle = nullptr;
    FieldNote* m_loginNote = nullptr;
    ActionButton* m_approve = nullptr;
    CautionLine* m_loginCaution = nullptr;
    SegmentedChoice<bool>* m_auth = nullptr;
    FieldNote* m_unavailableNote = nullptr;
    CautionLine* m_unavailableCaution = nullptr;
    FieldNote* m_lidNote = nullptr;
    TextLabel* m_lidText = nullptr;
    SegmentedChoice<qint64>* m_historyChoice = nullptr;
    ActionButton* m_clearHistory = nullptr;
    SegmentedChoice<qint64>* m_openChoice = nullptr;
    SegmentedChoice<qint64>* m_closedChoice = nullptr;
    SwitchToggle* m_checkUpdates = nullptr;
    AutoInstallRow* m_autoInstall = nullptr;
    UpdateStatus* m_updateStatus = nullptr;
    // QPointer turns null by itself when the object is destroyed, so neither pointer is left
    // dangling if Qt deletes the dialog along with its parent window.
    QPointer<QDialog> m_sheet;
    QPointer<TouchIDSheet> m_sheetView;
};
