#pragma once

#include "model/HistoryEntry.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class ActionButton;
class AppModel;
class ElidedLabel;
class IconButton;
class SampleRecorder;
class TextLabel;

// One run of the history popover: when it started, what it was, how it ended and how long the
// lid was closed, with its graph, make-a-preset and again buttons. Every action closes the
// popover first.
class HistoryRow : public QWidget {
    Q_OBJECT

public:
    // samples: the recorder of the live run, whose graph the row may open.
    HistoryRow(AppModel& model, SampleRecorder& samples, const HistoryEntry& entry, const QDateTime& now,
               std::function<void()> close, QWidget* parent = nullptr);

    // 今日 9:41, 昨日 9:41 or 03/14 21:05, in the local time zone.
    static QString whenText(const QDateTime& startedAt, const QDateTime& now);
    // Whether the run has samples to show: it is being recorded, or its file exists.
    bool hasGraph(const QUuid& id) const;

    const HistoryEntry& entry() const { return m_entry; }
    TextLabel* when() const { return m_when; }
    ElidedLabel* summary() const { return m_summary; }
    ElidedLabel* result() const { return m_result; }
    ElidedLabel* closed() const { return m_closed; } // null unless the lid was closed
    IconButton* graphButton() const { return m_graph; }
    IconButton* presetButton() const { return m_preset; }
    ActionButton* againButton() const { return m_again; }
    bool isHovering() const { return m_hovering; }
    // The again button follows the model's phase and busy state.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* makeTexts();
    void makeButtons();
    void showGraph();
    void makePreset();
    void startAgain();

    AppModel& m_model;
    SampleRecorder& m_samples;
    HistoryEntry m_entry;
    std::function<void()> m_close;
    TextLabel* m_when;
    ElidedLabel* m_summary = nullptr;
    ElidedLabel* m_result = nullptr;
    ElidedLabel* m_closed = nullptr;
    IconButton* m_graph = nullptr;
    IconButton* m_preset = nullptr;
    ActionButton* m_again = nullptr;
    bool m_hovering = false;
};
