#pragma once

#include <QWidget>

// A strip along an edge or a corner of a window whose frame the application draws: a press there
// lets the compositor resize the window from that edge.
class EdgeGrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int thickness = 3;
    static constexpr int corner = 8;

    EdgeGrip(QWidget& window, Qt::Edges edges);

    Qt::Edges edges() const { return m_edges; }
    // Its place along the edges of a window of this size.
    QRect place(QSize window) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Qt::Edges m_edges;
};
