#pragma once

#include <QWidget>

// A box on the surface colour with the shared rounded corners, drawn at once in the current look.
class SurfaceBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
