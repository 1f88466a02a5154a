#pragma once

#include "ui/ColorPair.h"
#include "views/ScreenServices.h"

#include <QList>
#include <QWidget>

#include <optional>
#include <utility>

class ActionButton;
class AppModel;
class CautionLine;
class ClosedThermalRow;
class ConditionChip;
class ElidedLabel;
class FlowRow;
class LidThermalLog;
class LiveText;
class MIcon;
class ProgressBar;
class QLabel;
class StateBadge;
class SwitchToggle;
class SystemInfoRows;
class SystemWatch;
class TextLabel;
class ThermalRow;

// The main window's screen while a run is active: what the run is doing and its controls. It
// keeps nothing of its own; every value comes from the run controller and the system watch, and
// every control calls a controller operation. What shows the time follows the clock only while the
// screen is shown.
class RunningView : public QWidget {
    Q_OBJECT

public:
    RunningView(AppModel& model, const ScreenServices& services, QWidget* parent = nullptr);

    // One condition chip: its icon, text and colour.
    struct Chip {
        QString icon;
        QString text;
        ColorPair color;
        bool operator==(const Chip&) const = default;
    };
    QList<Chip> chips() const;
    // The caution below the run box; none when nothing needs saying.
    std::optional<QString> caution() const;
    QString lidLabel() const;
    QString lidNote() const;
    // The share of the bar: remaining over total, 0 without a positive total.
    static double progressValue(qint64 remaining, double total);
    // Seconds rounded half away from zero; 0 for no number, clamped to what a count can hold.
    static qint64 wholeSeconds(double seconds);

    StateBadge* badge() const { return m_badge; }
    ElidedLabel* runLabel() const { return m_runLabel; }
    TextLabel* endTime() const { return m_endTime; }
    QWidget* timerBlock() const { return m_timerBlock; }
    LiveText* remainingText() const { return m_remaining; }
    ProgressBar* progress() const { return m_progress; }
    TextLabel* timerNote() const { return m_timerNote; }
    LiveText* totalText() const { return m_totalText; }
    QWidget* infiniteBlock() const { return m_infiniteBlock; }
    LiveText* elapsedText() const { return m_elapsed; }
    QWidget* watchBlock() const { return m_watchBlock; }
    QLabel* watchImage() const { return m_watchImage; }
    MIcon* watchFallback() const { return m_watchFallback; }
    ElidedLabel* watchLabel() const { return m_watchLabel; }
    LiveText* watchNote() const { return m_watchNote; }
    QList<ConditionChip*> chipViews() const;
    QWidget* infoColumn() const { return m_info; }
    ThermalRow* thermalRow() const { return m_thermal; }
    SystemInfoRows* systemRows() const { return m_system; }
    ClosedThermalRow* closedRow() const { return m_closed; } // the standalone summary
    QWidget* lidRow() const { return m_lidRow; }
    SwitchToggle* lidSwitch() const { return m_lidSwitch; }
    TextLabel* lidNoteText() const { return m_lidNote; }
    ActionButton* pauseButton() const { return m_pause; }
    ActionButton* shortenButton() const { return m_shorten; }
    ActionButton* extendButton() const { return m_extend; }
    ActionButton* stopButton() const { return m_stop; }
    CautionLine* cautionLine() const { return m_caution; }
    QWidget* runBox() const { return m_box; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHead();
    QWidget* makeTimerBlock();
    QWidget* makeInfiniteBlock();
    QWidget* makeWatchBlock();
    QWidget* makeInfo(const ScreenServices& services);
    QWidget* makeLidRow();
    QWidget* makeControls();
    void connectSources();

    void refresh();
    void refreshTime();
    void refreshWatchIcon();
    void refreshHead();
    void refreshMain();
    void refreshChips();
    void refreshInfo();
    void refreshLid();
    void refreshControls();
    void lidToggled(bool on);
    const QString& totalWords();

    AppModel& m_model;
    SystemWatch& m_watch;
    LidThermalLog& m_closedLog;
    QList<Chip> m_shownChips;

    QWidget* m_box = nullptr;
    StateBadge* m_badge = nullptr;
    ElidedLabel* m_runLabel = nullptr;
    TextLabel* m_endTime = nullptr;
    QWidget* m_timerBlock = nullptr;
    LiveText* m_remaining = nullptr;
    ProgressBar* m_progress = nullptr;
    TextLabel* m_timerNote = nullptr;
    LiveText* m_totalText = nullptr;
    std::optional<std::pair<qint64, QString>> m_totalWords; // the run's length and its words
    std::optional<QString> m_totalNoteWords;                // the words around them
    std::optional<QString> m_watchNoteWords;
    QWidget* m_infiniteBlock = nullptr;
    LiveText* m_elapsed = nullptr;
    QWidget* m_watchBlock = nullptr;
    QLabel* m_watchImage = nullptr;
    MIcon* m_watchFallback = nullptr;
    ElidedLabel* m_watchLabel = nullptr;
    LiveText* m_watchNote = nullptr;
    bool m_watchIconShown = false;
    std::optional<QString> m_watchIconName;
    QWidget* m_chipBox = nullptr;
    FlowRow* m_chipFlow = nullptr;
    QWidget* m_info = nullptr;
    ThermalRow* m_thermal = nullptr;
    SystemInfoRows* m_system = nullptr;
    QWidget* m_closedBox = nullptr;
    ClosedThermalRow* m_closed = nullptr;
    QWidget* m_lidRow = nullptr;
    SwitchToggle* m_lidSwitch = nullptr;
    TextLabel* m_lidNote = nullptr;
    ActionButton* m_pause = nullptr;
    ActionButton* m_shorten = nullptr;
    ActionButton* m_extend = nullptr;
    ActionButton* m_stop = nullptr;
    CautionLine* m_caution = nullptr;
};
