#pragma once

#include "ui/ColorPair.h"
#include "ui/LabelPart.h"

#include <QAbstractButton>

// A bezel-less button whose label row is drawn in one colour: the section's "編集…" and its more
// menu. It dims while pressed and when disabled.
class PlainButton : public QAbstractButton {
    Q_OBJECT

public:
    PlainButton(const QList<LabelPart>& parts, qreal spacing, const QFont& font, const ColorPair& color,
                QWidget* parent = nullptr);

    QList<LabelPart> parts() const { return m_parts; }
    ColorPair color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<LabelPart> m_parts;
    qreal m_spacing;
    ColorPair m_color;
};
