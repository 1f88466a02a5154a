#pragma once

#include <QWidget>

class AppModel;
class ClockText;
class HistoryButton;
class IconButton;
class SampleRecorder;
class TextLabel;

// The top bar of the main window's screens: the application's icon and name on the left; the
// clock, the history button and the settings button on the right.
class Header : public QWidget {
    Q_OBJECT

public:
    // samples: the live run's recorder, whose graph the history may open.
    Header(AppModel& model, SampleRecorder& samples, QWidget* parent = nullptr);

    TextLabel* name() const { return m_name; }
    ClockText* clock() const { return m_clock; }
    HistoryButton* historyButton() const { return m_history; }
    IconButton* settingsButton() const { return m_settings; }

private:
    void openSettings();

    AppModel& m_model;
    TextLabel* m_name;
    ClockText* m_clock;
    HistoryButton* m_history;
    IconButton* m_settings;
};
