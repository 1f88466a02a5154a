#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>

class AppModel;
class HistoryRow;
class QScrollArea;
class SampleRecorder;
class QVBoxLayout;
class TextLabel;

// The history popover's content: a header with the history limit, then the model's runs newest
// first, scrolling beyond a fixed height, or a hint while there are none. It follows the model:
// the rows are made again when the history, the phase or the busy state changes, never on a tick.
class HistoryList : public QWidget {
    Q_OBJECT

public:
    static constexpr int listWidth = 460;
    static constexpr int maxRowsHeight = 360;

    // samples: the live run's recorder; close: closes the popover; clock: what "today" is measured
    // from.
    HistoryList(AppModel& model, SampleRecorder& samples, std::function<void()> close,
                std::function<QDateTime()> clock = {}, QWidget* parent = nullptr);

    TextLabel* limitNote() const { return m_limit; }
    QWidget* emptyBox() const { return m_empty; }        // null while there are runs
    QScrollArea* scrollArea() const { return m_scroll; } // null without runs
    QList<HistoryRow*> rows() const { return m_rows; }

private:
    QWidget* makeHeader();
    void showLimit();
    void rebuild();
    void buildEmpty();
    void buildRows();
    void refreshRows();

    AppModel& m_model;
    SampleRecorder& m_samples;
    std::function<void()> m_close;
    std::function<QDateTime()> m_clock;
    QVBoxLayout* m_column;
    TextLabel* m_limit = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    QList<HistoryRow*> m_rows;
};
