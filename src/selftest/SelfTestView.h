#pragma once

#include <QWidget>

class MIcon;
class ProgressBar;
class QScrollArea;
class QVBoxLayout;
class SelfTestState;
class TextLabel;

// The self-test window's content: heading, progress over all rounds, counters, the case under way
// and the growing list of results, redrawn from the state it observes. 720 x 560 pixels.
class SelfTestView : public QWidget {
    Q_OBJECT

public:
    explicit SelfTestView(SelfTestState& state, QWidget* parent = nullptr);

    static constexpr int viewWidth = 720;
    static constexpr int viewHeight = 560;

    // What the view shows now.
    QString heading() const;
    QString explanation() const;
    QString roundText() const;
    QString passedText() const;
    QString failedText() const;
    QString currentText() const;
    const ProgressBar& bar() const { return *m_bar; }
    const MIcon& failedIcon() const { return *m_failedIcon; }
    QScrollArea& list() const { return *m_scroll; }
    int rowCount() const;
    QWidget* row(int index) const;

private:
    QWidget* makeHeading();
    QWidget* makeProgress();
    QWidget* makeCurrentLine();
    QWidget* makeList();
    void refresh();
    void addNewRows();

    SelfTestState& m_state;
    TextLabel* m_heading = nullptr;
    TextLabel* m_explanation = nullptr;
    ProgressBar* m_bar = nullptr;
    TextLabel* m_round = nullptr;
    TextLabel* m_passed = nullptr;
    TextLabel* m_failed = nullptr;
    MIcon* m_failedIcon = nullptr;
    TextLabel* m_current = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rows = nullptr;
    int m_shownItems = 0;
    bool m_scrollPending = false;
};
