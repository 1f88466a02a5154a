#pragma once

#include <QScrollArea>

class QScrollBar;

#include <functional>

// The middle of a screen: as tall as what it holds up to a limit, and scrolled vertically beyond
// it, so the bars above and below stay in place. It draws no frame and no background of its own.
class ScrollColumn : public QScrollArea {
    Q_OBJECT

public:
    explicit ScrollColumn(QWidget* content, QWidget* parent = nullptr);

    // The most it may ask for, asked at each layout (what is left beside bars that may change);
    // none: as tall as its content.
    void setHeightLimit(std::function<int()> limit);
    int heightLimit() const;
    // Whether its content is taller than the room it has.
    bool scrolls() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int contentHeight() const;
    void placeBar();

    // Lies over the content's right margin instead of narrowing it.
    QScrollBar* m_bar;

    std::function<int()> m_limit;
};
