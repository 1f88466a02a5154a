#pragma once

#include <QAbstractButton>
#include <QSize>

// A tile of the preset editor: an icon of the icon font or a short text on a rounded fill, the
// accent colour while selected, the surface colour otherwise. The whole tile takes clicks.
class PresetTile : public QAbstractButton {
    Q_OBJECT

public:
    enum class Content { icon, text };

    PresetTile(Content content, const QString& value, QSize minimum, QWidget* parent = nullptr);

    QString value() const { return m_value; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return m_minimum; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    Content m_content;
    QString m_value;
    QSize m_minimum;
    bool m_selected = false;
};
