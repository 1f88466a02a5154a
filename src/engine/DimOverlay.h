#pragma once

#include <QRasterWindow>

class QScreen;

// A black, translucent, click-through window over one whole screen, for a screen whose brightness
// cannot be lowered. Shown at once; never takes the focus.
class DimOverlay : public QRasterWindow {
    Q_OBJECT
public:
    DimOverlay(QScreen& screen, double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;
};
