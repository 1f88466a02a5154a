#pragma once

#include <QUuid>
#include <QWidget>

#include <optional>

class ActionButton;
class AppModel;
class BusyIndicator;
class CautionLine;
class Header;
class MIcon;
class QLabel;
class QVBoxLayout;
class SampleRecorder;
class SaveAsPresetRow;
class TextLabel;

// The main window's screen once a run has ended: why and for how long, the restore of the
// lid-closed setting, the end action's countdown, saving the run as a preset, and the ways on.
// It keeps nothing of its own; everything shown is read from the run controller.
class FinishedView : public QWidget {
    Q_OBJECT

public:
    FinishedView(AppModel& model, SampleRecorder& samples, QWidget* parent = nullptr);

    static QString titleText(const AppModel& model);
    // The command that puts the lid-closed setting back by hand.
    static QString restoreCommand();

    Header* header() const { return m_header; }
    QWidget* resultBox() const { return m_box; }
    MIcon* icon() const { return m_icon; }
    TextLabel* title() const { return m_title; }
    TextLabel* guardedLine() const { return m_guarded; }
    QWidget* restoringRow() const { return m_restoring; }
    TextLabel* restoredLine() const { return m_restored; }
    QWidget* failedBlock() const { return m_failed; }
    CautionLine* failedCaution() const { return m_failedCaution; }
    QLabel* commandText() const { return m_command; }
    QWidget* countdownRow() const { return m_countdown; }
    TextLabel* countdownText() const { return m_countdownText; }
    ActionButton* cancelButton() const { return m_cancel; }
    TextLabel* cancelledLine() const { return m_cancelled; }
    SaveAsPresetRow* saveRow() const { return m_saveRow; }
    ActionButton* backButton() const { return m_back; }
    ActionButton* againButton() const { return m_again; }
    ActionButton* quitButton() const { return m_quit; }

private:
    QWidget* makeBox();
    QWidget* titleRow();
    QWidget* lidBlock();
    QWidget* countdownBlock();
    QWidget* buttonRow();
    void refresh();
    void refreshLid();
    void refreshCountdown();
    void refreshSaveRow();

    AppModel& m_model;
    Header* m_header = nullptr;
    QWidget* m_box = nullptr;
    MIcon* m_icon = nullptr;
    TextLabel* m_title = nullptr;
    TextLabel* m_guarded = nullptr;
    QWidget* m_lidBlock = nullptr;
    QWidget* m_restoring = nullptr;
    TextLabel* m_restored = nullptr;
    QWidget* m_failed = nullptr;
    CautionLine* m_failedCaution = nullptr;
    QLabel* m_command = nullptr;
    QWidget* m_countdownBlock = nullptr;
    QWidget* m_countdown = nullptr;
    TextLabel* m_countdownText = nullptr;
    ActionButton* m_cancel = nullptr;
    TextLabel* m_cancelled = nullptr;
    QVBoxLayout* m_saveHolder = nullptr;
    SaveAsPresetRow* m_saveRow = nullptr;
    std::optional<QUuid> m_saveKey; // the newest history entry the row belongs to
    ActionButton* m_back = nullptr;
    ActionButton* m_again = nullptr;
    ActionButton* m_quit = nullptr;
};
