#pragma once

#include "ui/ColorPair.h"

#include <QAbstractButton>

// A plain (bezel-less) button showing one icon in a square frame whose whole area takes clicks.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    IconButton(const QString& icon, qreal iconSize, int frame, const ColorPair& color, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    qreal iconSize() const { return m_iconSize; }
    ColorPair color() const { return m_color; }
    // Help text and accessible name at once.
    void setHelp(const QString& help, const QString& accessibleName);
    // How faded the button is drawn while disabled.
    void setDisabledOpacity(qreal opacity);
    qreal disabledOpacity() const { return m_disabledOpacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    qreal m_iconSize;
    int m_frame;
    ColorPair m_color;
    qreal m_disabledOpacity = 0.45;
};
