/*
 * Paints one preset row and turns mouse, menu and drag events into calls on the model; the row
 * changes no list itself. Selection is read from the model at each paint, while the preset and its
 * index are copies that stay current only through setPreset. A drag carries the preset id as text,
 * which the receiving row parses in drop before asking the model for the move. Press, move and
 * release share m_pressedAt, which decides between a click and a drag.
 */
#include "presets/PresetListRow.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "presets/PresetShortcut.h"
#include "ui/MIcon.h"
#include "ui/MenuTitle.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// paintEvent adds these up from the left: the handle starts at 6, the icon at 6 + 18 + 6 = 30 and
// the name at 30 + 20 + 6 = 56.
constexpr int padding = 6;
constexpr int spacing = 6;
constexpr qreal handleSize = 18;
constexpr qreal iconSize = 20;
constexpr int dropLine = 2;

} // namespace

PresetListRow::PresetListRow(AppModel& model, const UserPreset& preset, qsizetype index,
                             std::function<QUndoStack*()> undo, QWidget* parent)
    : QWidget(parent), m_model(model), m_preset(preset), m_index(index), m_undo(std::move(undo))
{
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    setFont(UIType::body());
    // Selection has no flag here, so a change must repaint both the row that lost it and the one
    // that gained it.
    connect(&model, &AppModel::selectedPresetIDChanged, this, &PresetListRow::refresh);
    refresh();
}

void PresetListRow::setPreset(const UserPreset& preset, qsizetype index)
{
    // The index counts as well as the preset: a moved row needs a new badge and other menu limits
    // even when its preset is unchanged.
    if (preset == m_preset && index == m_index)
        return;
    m_preset = preset;
    m_index = index;
    refresh();
}

bool PresetListRow::isSelected() const
{
    return m_model.selectedPresetID() == m_preset.id;
}

QString PresetListRow::badgeText() const
{
    return PresetShortcut::label(m_index).value_or(QString());
}

void PresetListRow::refresh()
{
    // The name is only painted, so assistive tools learn it from here.
    setAccessibleName(m_preset.displayName());
    update();
}

QSize PresetListRow::sizeHint() const
{
    return {220, rowHeight};
}

QString PresetListRow::dragText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> PresetListRow::droppedId(const QString& text)
{
    // Text that does not parse gives a null id, which becomes nullopt; surrounding blanks are
    // tolerated.
    const QUuid id = QUuid::fromString(text.trimmed());
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

bool PresetListRow::drop(const QString& text)
{
    const std::optional<QUuid> id = droppedId(text);
    if (!id)
        return false;
    m_model.movePreset(*id, m_preset.id, undo());
    return true;
}

QMenu* PresetListRow::makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // The actions capture this copy, so they keep acting on the preset the menu was opened for
    // even if setPreset changes the row meanwhile.
    const UserPreset preset = m_preset;
    const qsizetype count = m_model.presets().size();
    connect(menu->addAction(menuTitle(L(QStringLiteral("この内容で始める")))), &QAction::triggered, this,
            [this, preset] { m_model.start(preset.spec); });
    connect(menu->addAction(menuTitle(L(QStringLiteral("複製")))), &QAction::triggered, this,
            [this, preset] { m_model.duplicatePreset(preset, undo()); });
    QAction* up = menu->addAction(menuTitle(L(QStringLiteral("上へ"))));
    up->setEnabled(m_index > 0);
    connect(up, &QAction::triggered, this, [this, preset] { m_model.movePreset(preset.id, -1, undo()); });
    QAction* down = menu->addAction(menuTitle(L(QStringLiteral("下へ"))));
    // With three presets the row at index 2 gives 3 < 3, so the last one cannot go down.
    down->setEnabled(m_index + 1 < count);
    connect(down, &QAction::triggered, this, [this, preset] { m_model.movePreset(preset.id, +1, undo()); });
    menu->addSeparator();
    QAction* remove = menu->addAction(menuTitle(L(QStringLiteral("削除"))));
    remove->setObjectName(QStringLiteral("destructive"));
    connect(remove, &QAction::triggered, this, [this, preset] { m_model.deletePreset(preset, undo()); });
    return menu;
}

void PresetListRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isSelected();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
    // Selection wins over hovering, so a selected row looks the same under the pointer.
    if (selected)
        painter.fillPath(shape, Theme::accent().now());
    else if (m_hovering)
        painter.fillPath(shape, Theme::hover().now());

    const QColor text = (selected ? Theme::accentInk() : Theme::ink()).now();
    qreal x = padding;
    const qreal mid = rowHeight / 2.0;
    QColor handle = (selected ? Theme::accentInk() : Theme::sub()).now();
    if (selected)
        handle.setAlphaF(0.7f);
    MIcon::paint(painter, QRectF(x, mid - handleSize / 2, handleSize, handleSize), QStringLiteral("drag_indicator"),
                 handleSize, false, handle);
    x += handleSize + spacing;
    MIcon::paint(painter, QRectF(x, mid - iconSize / 2, iconSize, iconSize), m_preset.icon, iconSize, false,
                 (selected ? Theme::accentInk() : Theme::accent()).now());
    x += iconSize + spacing;

    qreal right = width() - padding;
    const QString badge = badgeText();
    // The badge is measured before the name because it takes its width from the right edge, and
    // the name gets what is left.
    if (!badge.isEmpty()) {
        const QFont badgeFont = UIType::system(11);
        const qreal badgeWidth = QFontMetricsF(badgeFont).horizontalAdvance(badge);
        QColor faded = text;
        faded.setAlphaF(0.7f);
        painter.setFont(badgeFont);
        painter.setPen(faded);
        painter.drawText(QRectF(right - badgeWidth, 0, badgeWidth, rowHeight), Qt::AlignVCenter | Qt::AlignRight,
                         badge);
        right -= badgeWidth + spacing;
    }
    painter.setFont(font());
    painter.setPen(text);
    // In a very narrow row right can fall below x; the clamp keeps the width from going negative.
    const QRectF nameRect(x, 0, std::max<qreal>(0, right - x), rowHeight);
    const QString name = QFontMetricsF(font()).elidedText(m_preset.displayName(), Qt::ElideRight, nameRect.width());
    painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);

    // Drawn last so the line lies over the background: at the top edge, or from y = 34 to 36 when
    // the preset lands below.
    if (m_dropping)
        painter.fillRect(QRect(0, m_dropBelow ? rowHeight - dropLine : 0, width(), dropLine), Theme::accent().now());
}

void PresetListRow::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void PresetListRow::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void PresetListRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedAt = event->position().toPoint();
    event->accept();
}

void PresetListRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag starts, because exec runs its own event loop: later moves cannot
    // start a second drag, and a release is not taken for a click.
    m_pressedAt.reset();
    startDrag();
}

void PresetListRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press still pending and a release inside the row; leaving the row
    // before letting go cancels it.
    const bool clicked =
        m_pressedAt && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Any button's release ends the pending press.
    m_pressedAt.reset();
    if (clicked)
        m_model.setSelectedPresetID(m_preset.id);
}

void PresetListRow::startDrag()
{
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setText(dragText(m_preset.id));
    // The drag takes ownership of the mime data.
    drag->setMimeData(mime);
    drag->setPixmap(grab());
    // The picture hangs from its left end at mid-height, wherever the row was grabbed.
    drag->setHotSpot(QPoint(padding, rowHeight / 2));
    drag->exec(Qt::MoveAction);
}

void PresetListRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu(this);
    // Each opening builds a new menu parented to the row; without this they would pile up until
    // the row is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void PresetListRow::setDropping(bool dropping, const QString& text)
{
    bool below = false;
    if (dropping) {
        // Dragged downwards the preset lands right after this row, upwards right before it.
        const QList<UserPreset> presets = m_model.presets();
        const std::optional<QUuid> id = droppedId(text);
        const auto it =
            std::find_if(presets.cbegin(), presets.cend(), [&](const UserPreset& p) { return id && p.id == *id; });
        // Dragging index 1 over row 3 gives 1 < 3, so below; index 4 over row 3 gives above.
        // Unknown ids and the row itself also count as above.
        below = it != presets.cend() && (it - presets.cbegin()) < m_index;
    }
    if (dropping == m_dropping && below == m_dropBelow)
        return;
    m_dropping = dropping;
    m_dropBelow = below;
    update();
}

void PresetListRow::dragEnterEvent(QDragEnterEvent* event)
{
    // An enter event left unaccepted brings no further drag events here. Any text is accepted at
    // this point; whether it is an id is decided on the drop.
    if (!event->mimeData()->hasText())
        return;
    setDropping(true, event->mimeData()->text());
    event->acceptProposedAction();
}

void PresetListRow::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void PresetListRow::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropping(false);
    QWidget::dragLeaveEvent(event);
}

void PresetListRow::dropEvent(QDropEvent* event)
{
    // A drop is not followed by a leave event, so the line has to be cleared here, even when the
    // text is then refused.
    setDropping(false);
    if (!event->mimeData()->hasText() || !drop(event->mimeData()->text())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}
