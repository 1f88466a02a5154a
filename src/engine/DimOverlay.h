#pragma once

#include <QColor>
#include <QRasterWindow>

class QScreen;

// A black, translucent, click-through window over one whole screen, for a screen whose brightness
// cannot be lowered. Shown at once; never asks for the focus. Where the platform has window
// opacity (X11) the window is black at that opacity; Wayland has none, so there the surface
// itself is translucent: a transparent background with black painted at that alpha.
class DimOverlay : public QRasterWindow {
    Q_OBJECT
public:
    DimOverlay(QScreen& screen, double opacity);

    // True when the dimming is painted into a translucent surface.
    bool paintsTranslucent() const { return m_translucent; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_translucent;
    QColor m_colour;
};
