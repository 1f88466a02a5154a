#pragma once

#include "model/UserPreset.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class QMenu;
class QUndoStack;

// One row of the presets tab's list: handle, icon, name and the Alt key of the first nine. A click
// selects it; it can be dragged onto another row to move it there, and its context menu acts on
// its own preset whichever is selected.
class PresetListRow : public QWidget {
    Q_OBJECT

public:
    PresetListRow(AppModel& model, const UserPreset& preset, qsizetype index, std::function<QUndoStack*()> undo,
                  QWidget* parent = nullptr);

    static constexpr int rowHeight = 36;

    const UserPreset& preset() const { return m_preset; }
    qsizetype index() const { return m_index; }
    void setPreset(const UserPreset& preset, qsizetype index);

    bool isSelected() const;
    bool isHovering() const { return m_hovering; }
    bool isDropping() const { return m_dropping; }
    // Where the dragged preset would land: below this row when it comes from above.
    bool dropsBelow() const { return m_dropBelow; }
    QString badgeText() const;

    // The text a drag of this row carries: its preset id, upper-case, without braces.
    static QString dragText(const QUuid& id);
    // The id in a dropped text; none when it does not read as a UUID.
    static std::optional<QUuid> droppedId(const QString& text);
    // Moves the preset of the dropped text onto this row; false when the text is refused.
    bool drop(const QString& text);

    // The context menu, made afresh for each use.
    QMenu* makeMenu(QWidget* parent);

    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QUndoStack* undo() const { return m_undo ? m_undo() : nullptr; }
    void setDropping(bool dropping, const QString& text = QString());
    void startDrag();

    AppModel& m_model;
    UserPreset m_preset;
    qsizetype m_index;
    std::function<QUndoStack*()> m_undo;
    bool m_hovering = false;
    bool m_dropping = false;
    bool m_dropBelow = false;
    std::optional<QPoint> m_pressedAt;
};
