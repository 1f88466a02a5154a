#pragma once

#include "ui/LabelPart.h"

#include <QAbstractButton>

// The setup screen's invitation while there are no presets: a bezel-less button over the full
// width in a dashed outline, with an add icon, a title and a line that says what presets are for.
class PresetAddButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int minimumHeight = 40;

    explicit PresetAddButton(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString detail() const { return m_detail; }
    QList<LabelPart> parts() const;
    // Where the label row is drawn, centred in the button.
    QRectF labelRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    QString m_detail;
};
