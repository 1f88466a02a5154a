#pragma once

#include <QWidget>

// The focus ring of a view that keeps the keyboard focus for its own keys (a scrolling area, a text
// view): drawn above the view's content, which would hide a ring the view painted itself.
class FocusRingOverlay : public QWidget {
public:
    // Rings `view` while it has the focus; a child of the view, gone with it.
    static FocusRingOverlay* attach(QWidget& view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FocusRingOverlay(QWidget& view);
    void follow();

    QWidget& m_view;
};
