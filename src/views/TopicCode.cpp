/*
 * Draws a topic as a QR code on a white rounded box of fixed size, or a plain box in the surface
 * colour when there is no code.
 */
#include "views/TopicCode.h"

#include "model/L.h"
#include "services/PushSender.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int codeSide = 96;
constexpr int padding = 6;
// 96 for the code plus 6 on either side makes 108.
constexpr int side = codeSide + 2 * padding;

} // namespace

TopicCode::TopicCode(QWidget* parent) : QWidget(parent)
{
    setFixedSize(side, side);
    setAccessibleName(L(QStringLiteral("送り先の名前の QR コード")));
}

void TopicCode::setTopic(const QString& topic)
{
    const std::optional<QImage> image = topic.isEmpty() ? std::nullopt : PushSender::qrImage(topic, codeSide);
    // A null image stands for "no code", which both hasCode and paintEvent test; a failed attempt
    // therefore also clears the earlier code.
    m_code = image.value_or(QImage());
    update();
}

void TopicCode::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 6, 6);
    if (m_code.isNull()) {
        painter.fillPath(box, Theme::surface().now());
        return;
    }
    painter.fillPath(box, Qt::white);
    // Modules stay sharp: no smoothing when the code is scaled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(padding, padding, codeSide, codeSide), m_code);
}
