#pragma once

#include "ui/ActionKind.h"
#include "ui/LabelPart.h"

#include <QAbstractButton>

// The application's button: a pill of its kind's fill around a label row. Every change of look
// (hover, press, focus, enabled) shows at once.
class ActionButton : public QAbstractButton {
    Q_OBJECT

public:
    ActionButton(ActionKind kind, const QString& text, QWidget* parent = nullptr);
    ActionButton(ActionKind kind, const QList<LabelPart>& parts, qreal spacing, QWidget* parent = nullptr);

    ActionKind kind() const { return m_kind; }
    void setKind(ActionKind kind);
    QList<LabelPart> parts() const { return m_parts; }
    void setParts(const QList<LabelPart>& parts);
    void setLabelText(const QString& text);

    // Return (and the keypad's Enter) or Escape press the button while its window is active.
    void makeDefaultAction();
    void makeCancelAction();

    bool isHovering() const { return m_hovering; }
    // The fill painted now (none for clear) and the opacity of the whole button.
    std::optional<QColor> currentFill() const;
    qreal currentOpacity() const;
    QPainterPath shape() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void partsChanged();

    ActionKind m_kind;
    QList<LabelPart> m_parts;
    qreal m_spacing = 6;
    bool m_hovering = false;
};
