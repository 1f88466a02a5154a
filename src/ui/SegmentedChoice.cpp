/*
 * Builds a row of segment buttons on a rounded track and leaves the choice itself to a derived
 * class. A click goes through choose() and then refresh(), which asks isSelected() about each
 * segment, so what is shown follows the derived class's answer and not the click. The constructor
 * leaves the segments unchecked, because the derived part that answers isSelected() does not exist
 * yet; refresh() has to run once it does.
 */
#include "ui/SegmentedChoice.h"

#include "ui/ActionKind.h"
#include "ui/FocusOutline.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int segmentHeight = 30;
constexpr int segmentPadding = 14;
constexpr int trackPadding = 3;
constexpr int trackRadius = 8;
constexpr int segmentSpacing = 2;

// One option: checked while selected (its accessible "selected" state). A click never toggles it
// itself; the binding decides.
class SegmentButton : public QAbstractButton {
public:
    SegmentButton(const QString& label, QWidget* parent) : QAbstractButton(parent)
    {
        setText(label);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(segmentHeight);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The bold font can make the label wider, so the layout is told to ask for the size hint
    // again; with a fixed size policy that hint is the segment's width.
    void setSelected(bool selected)
    {
        setChecked(selected);
        setFont(selected ? UIType::bodyBold() : UIType::body());
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
        // Rounded up so that a fraction of a pixel cuts off no text: a label 40.2 wide gives 41 +
        // 2 * 14 = 69.
        return {static_cast<int>(std::ceil(textWidth)) + 2 * segmentPadding, segmentHeight};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Qt calls this on a click before it emits clicked(); the inherited version would flip the
    // checked state.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(actionOpacity(isEnabled(), false));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
        if (isChecked())
            painter.fillPath(shape, Theme::accent().now());
        else if (underMouse() && isEnabled())
            painter.fillPath(shape, Theme::hover().now());
        // Painted after the fill, which would otherwise cover it.
        if (hasFocus())
            FocusOutline::paint(painter, QRectF(rect()), Theme::radius - 1, isChecked());
        painter.setFont(font());
        painter.setPen(isChecked() ? Theme::accentInk().now() : Theme::ink().now());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QAbstractButton::event(event);
    }
};

} // namespace

SegmentedChoiceBase::SegmentedChoiceBase(const QStringList& labels, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(trackPadding, trackPadding, trackPadding, trackPadding);
    row->setSpacing(segmentSpacing);
    for (int i = 0; i < labels.size(); ++i) {
        auto* segment = new SegmentButton(labels.at(i), this);
        // The captured index is the segment's place in m_segments and in labels, so a derived
        // class must keep its options in that order. Refreshing after the choice also covers a
        // selection that stayed as it was.
        connect(segment, &QAbstractButton::clicked, this, [this, i] {
            choose(i);
            refresh();
        });
        row->addWidget(segment, 0, Qt::AlignVCenter);
        m_segments << segment;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Reads the buttons and not the derived class, so a value changed elsewhere appears here only
// after refresh().
QList<int> SegmentedChoiceBase::selectedIndexes() const
{
    QList<int> selected;
    for (int i = 0; i < m_segments.size(); ++i) {
        if (m_segments.at(i)->isChecked())
            selected << i;
    }
    return selected;
}

void SegmentedChoiceBase::refresh()
{
    // The cast holds because the constructor puts nothing but SegmentButtons in the list.
    for (int i = 0; i < m_segments.size(); ++i)
        static_cast<SegmentButton*>(m_segments.at(i))->setSelected(isSelected(i));
}

void SegmentedChoiceBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), trackRadius, trackRadius);
    painter.setOpacity(actionOpacity(isEnabled(), false));
    painter.fillPath(track, Theme::surface().now());
}
