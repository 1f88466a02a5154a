#pragma once

#include "views/ScreenServices.h"

#include <QWidget>

class AppModel;
class BehaviorSection;
class DurationSection;
class Header;
class OtherChoiceSection;
class PresetsSection;
class ScrollColumn;
class SetupFooter;

// The main window's screen before a run: the presets, the fixed durations, the other ways to
// choose, how the run behaves, and the footer that starts it. It keeps no copy of a choice; every
// control reads and writes the run controller, and the whole screen is disabled while the
// controller is busy.
class SetupView : public QWidget {
    Q_OBJECT

public:
    SetupView(AppModel& model, const ScreenServices& services, QWidget* parent = nullptr);

    Header* header() const { return m_header; }
    PresetsSection* presets() const { return m_presets; }
    DurationSection* durations() const { return m_durations; }
    OtherChoiceSection* other() const { return m_other; }
    BehaviorSection* behavior() const { return m_behavior; }
    SetupFooter* footer() const { return m_footer; }
    ScrollColumn* middle() const { return m_middle; }

    // The most the screen may be high; the middle scrolls when its sections need more.
    void setHeightLimit(int limit);
    int heightLimit() const { return m_limit; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectReactions();
    void busyChanged();

    AppModel& m_model;
    Header* m_header;
    PresetsSection* m_presets;
    DurationSection* m_durations;
    OtherChoiceSection* m_other;
    BehaviorSection* m_behavior;
    SetupFooter* m_footer;
    ScrollColumn* m_middle = nullptr;
    int m_limit = 0;
};
