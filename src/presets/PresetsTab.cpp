/*
 * Lays out a list column and an editor column of fixed widths and keeps both in step with the
 * model. The buttons pass their change to the model along with the window's undo stack; the
 * model's signals then lead to refresh, which updates the rows, the buttons and the editor in that
 * order. The rows come first because replacing the editor scrolls to the selected row, which must
 * exist by then. Rows are matched to presets by id and reused, while the editor is replaced only
 * when the preset to show is another one.
 */
#include "presets/PresetsTab.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "presets/PresetEditor.h"
#include "presets/PresetListRow.h"
#include "ui/ActionButton.h"
#include "ui/MIcon.h"
#include "ui/ScrollColumn.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/Themed.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"
#include "ui/WindowUndo.h"

#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QList<LabelPart> iconText(const QString& icon, const QString& text)
{
    return {LabelPart::iconPart(icon, 18), LabelPart::textPart(text)};
}

ActionButton* smallButton(const QString& icon, const char* text)
{
    // The text arrives as a narrow literal, so it is decoded as UTF-8 before L receives it.
    return new ActionButton(ActionKind::small, iconText(icon, L(QString::fromUtf8(text))), 3);
}

QHBoxLayout* buttonRow(int top, ActionButton* first, ActionButton* second)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, top, 4, 0);
    row->setSpacing(6);
    row->addWidget(first, 0, Qt::AlignVCenter);
    row->addWidget(second, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return row;
}

// Gives nothing both when no id is set and when the id is no longer in the list, so callers need a
// single test for "no usable selection".
std::optional<qsizetype> indexOf(const QList<UserPreset>& presets, const std::optional<QUuid>& id)
{
    if (!id)
        return std::nullopt;
    const auto it = std::find_if(presets.cbegin(), presets.cend(), [&](const UserPreset& p) { return p.id == *id; });
    return it == presets.cend() ? std::nullopt : std::optional<qsizetype>(it - presets.cbegin());
}

} // namespace

PresetsTab::PresetsTab(AppModel& model, RunningApps& apps, QWidget* parent)
    : QWidget(parent), m_model(model), m_apps(apps)
{
    // Set here as well as by the window around it: the editor's height is measured before the tab
    // lies in that window.
    setFont(UIType::body());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(makeList());
    auto* divider = new QWidget;
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    Themed::setColor(divider, QPalette::Window, Theme::line());
    row->addWidget(divider);
    row->addWidget(makeEditorColumn(), 0, Qt::AlignTop);
    // The parts must add up to this: 240 for the list, 1 for the divider and 540 for the editor
    // make 781. A change to one of them needs a change to the total.
    setFixedWidth(totalWidth);

    connect(&model, &AppModel::presetsChanged, this, &PresetsTab::refresh);
    connect(&model, &AppModel::selectedPresetIDChanged, this, &PresetsTab::refresh);
    // A save error affects just the error line, so the rows and the editor are left alone.
    connect(&model, &AppModel::presetsSaveErrorChanged, this, &PresetsTab::refreshButtons);
    // Must come after both columns are made, since it uses their layouts and labels without
    // checking for null.
    refresh();
}

// Looked up at each use and not stored, because the tab is built before it lies in its window.
// Rows and editors are given a callable for the same reason.
QUndoStack* PresetsTab::undo() const
{
    return WindowUndo::of(this);
}

QWidget* PresetsTab::makeList()
{
    auto* list = new QWidget;
    list->setFixedWidth(listWidth);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(10, 14, 10, 14);
    column->setSpacing(2);

    m_rowsBox = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 2, 0, 0);
    m_rowsLayout->setSpacing(2);
    m_emptyNote = new TextLabel(L(QStringLiteral("まだプリセットはありません")), UIType::note(), Theme::sub());
    m_emptyNote->setContentsMargins(8, 6, 8, 6);
    m_rowsLayout->addWidget(m_emptyNote);
    // Stays last in the layout and takes the spare height, which keeps a short list at the top.
    m_rowsLayout->addStretch(1);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_rowsBox);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the rows inside; the area itself would be a stop that shows nothing.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // QScrollArea::setWidget switches on the background fill of the widget it is given, so the
    // box's fill has to be switched off after that call. With both fills off, the tab's own
    // background shows behind the rows.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rowsBox->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    m_add = smallButton(QStringLiteral("add"), "追加");
    m_duplicate = smallButton(QStringLiteral("content_copy"), "複製");
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_model.newPreset(undo()); });
    connect(m_duplicate, &QAbstractButton::clicked, this, &PresetsTab::duplicateSelected);
    column->addLayout(buttonRow(10, m_add, m_duplicate));

    m_up = smallButton(QStringLiteral("arrow_upward"), "上へ");
    m_down = smallButton(QStringLiteral("arrow_downward"), "下へ");
    // A button's shortcut acts as a click and does not fire while the button is disabled, so the
    // keys obey the same canMove limits as the mouse.
    m_up->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up));
    m_down->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down));
    ToolTip::set(m_up, L(QStringLiteral("1つ上へ（⌥⌘↑）")));
    ToolTip::set(m_down, L(QStringLiteral("1つ下へ（⌥⌘↓）")));
    connect(m_up, &QAbstractButton::clicked, this, [this] { moveSelected(-1); });
    connect(m_down, &QAbstractButton::clicked, this, [this] { moveSelected(+1); });
    column->addLayout(buttonRow(2, m_up, m_down));

    auto* note =
        new TextLabel(L(QStringLiteral("ドラッグでも並べ替えられます（上から ⌥1〜）")), UIType::note(), Theme::sub());
    note->setWrapping(true);
    note->setContentsMargins(4, 4, 4, 0);
    column->addWidget(note);
    m_error = new TextLabel(QString(), UIType::note(), Theme::stop());
    m_error->setWrapping(true);
    m_error->setContentsMargins(4, 4, 4, 0);
    column->addWidget(m_error);
    return list;
}

// The column is as tall as an editor whichever preset it shows, or none: selecting and editing
// presets never resizes the window, so nothing moves under the pointer. What does not fit scrolls.
QWidget* PresetsTab::makeEditorColumn()
{
    auto* box = new QWidget;
    m_editorColumn = new QVBoxLayout(box);
    m_editorColumn->setContentsMargins(0, 0, 0, 0);
    m_editorColumn->setSpacing(0);
    m_editorColumn->addWidget(makeEmptyEditor());
    m_editorScroll = new ScrollColumn(box);
    m_editorScroll->setFocusPolicy(Qt::NoFocus);
    // Reads m_empty, so makeEmptyEditor has to run before this. The taller of the two sets the
    // height: an editor of 300 would give way to the empty state's 360, one of 520 would not.
    m_editorScroll->setFixedSize(editorWidth, std::max(editorHeight(), m_empty->minimumHeight()));
    return m_editorScroll;
}

// Every editor has the same rows whatever its preset, so one for no preset, drawn in the tab's
// font, gives their height before any is shown.
int PresetsTab::editorHeight()
{
    // Lives on the stack and leaves the tab's children when the function returns. The null id and
    // the empty undo callable are enough because it is measured and not shown.
    PresetEditor probe(m_model, m_apps, QUuid(), {}, this);
    // A widget that has not been shown may not have its final font and style yet, and the size
    // hint depends on both.
    probe.ensurePolished();
    return probe.sizeHint().height();
}

QWidget* PresetsTab::makeEmptyEditor()
{
    m_empty = new QWidget;
    m_empty->setMinimumHeight(360);
    auto* column = new QVBoxLayout(m_empty);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addStretch(1);
    auto* star = new MIcon(QStringLiteral("star"), 28);
    star->setColor(Theme::sub());
    column->addWidget(star, 0, Qt::AlignHCenter);
    auto* text = new TextLabel(L(QStringLiteral("「追加」で作るか、終わった画面の「☆ この内容を保存」で作れます")),
                               UIType::note(), Theme::sub());
    text->setWrapping(true);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    m_emptyAdd = new ActionButton(ActionKind::primary,
                                  iconText(QStringLiteral("add"), L(QStringLiteral("プリセットを追加"))), 4);
    connect(m_emptyAdd, &QAbstractButton::clicked, this, [this] { m_model.newPreset(undo()); });
    column->addWidget(m_emptyAdd, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return m_empty;
}

// Picks the first preset if nothing is selected, so that opening the tab shows an editor. An
// existing selection is kept.
void PresetsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const QList<UserPreset> presets = m_model.presets();
    if (!m_model.selectedPresetID() && !presets.isEmpty())
        m_model.setSelectedPresetID(presets.first().id);
}

void PresetsTab::refresh()
{
    refreshRows();
    refreshButtons();
    refreshEditor();
}

// Rows belong to their preset's id: a moved preset keeps its row (and its hover).
void PresetsTab::refreshRows()
{
    const QList<UserPreset> presets = m_model.presets();
    // Holds the old rows until a preset claims them; what is left after the loop belongs to
    // presets that are gone.
    QHash<QUuid, PresetListRow*> byId;
    for (PresetListRow* row : std::as_const(m_rows))
        byId.insert(row->preset().id, row);
    QList<PresetListRow*> rows;
    QList<QUuid> order;
    for (qsizetype i = 0; i < presets.size(); ++i) {
        const UserPreset& preset = presets.at(i);
        // take also removes the entry, and gives null for an id without a row.
        PresetListRow* row = byId.take(preset.id);
        if (row)
            row->setPreset(preset, i);
        else
            row = new PresetListRow(m_model, preset, i, [this] { return undo(); });
        // Inserting a row that is already in the layout moves it. Going from A, B, C to B, A, C,
        // the first pass takes B out and puts it at 1, and the later passes find A and C in place.
        // Rows that are gone end up behind the current ones.
        m_rowsLayout->insertWidget(int(i) + 1, row); // after the empty note
        rows << row;
        order << preset.id;
    }
    // A row may be in the middle of its own context menu's action.
    for (PresetListRow* gone : std::as_const(byId)) {
        gone->hide();
        gone->deleteLater();
    }
    m_rows = rows;
    m_emptyNote->setVisible(presets.isEmpty());
    // True when presets were added, removed or reordered, but not when one was merely edited, so
    // typing a name does not scroll the list. m_rows must be set by now, as scrollToSelected
    // searches it.
    const bool moved = order != m_order;
    m_order = order;
    if (moved)
        scrollToSelected();
}

void PresetsTab::refreshButtons()
{
    m_duplicate->setEnabled(m_model.selectedPresetID().has_value());
    m_up->setEnabled(canMove(-1));
    m_down->setEnabled(canMove(+1));
    const std::optional<QString> error = m_model.presetsSaveError();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

bool PresetsTab::canMove(int offset) const
{
    const QList<UserPreset> presets = m_model.presets();
    const std::optional<qsizetype> at = indexOf(presets, m_model.selectedPresetID());
    // With three presets, index 0 can go down to 1 but not up to -1, and index 2 cannot go to 3.
    return at && *at + offset >= 0 && *at + offset < presets.size();
}

// Replaces the editor if the selection points to another preset or to none. Committing the old
// editor's name can change the model and lead back here, so the flag turns the inner call away and
// the outer one finishes the job.
void PresetsTab::refreshEditor()
{
    if (m_refreshingEditor)
        return; // the name commit of the editor being replaced
    const QScopedValueRollback guard(m_refreshingEditor, true);
    const auto shownId = [this]() -> std::optional<QUuid> {
        const QList<UserPreset> presets = m_model.presets();
        const auto at = indexOf(presets, m_model.selectedPresetID());
        return at ? std::optional<QUuid>(presets.at(*at).id) : std::nullopt;
    };
    // An editor already showing the right preset stays, along with its focus and any text being
    // typed.
    if (m_editor && m_editor->presetId() == shownId())
        return;
    if (m_editor) {
        // A name typed and not yet committed belongs to the preset it was typed for.
        // It may be in the middle of its own delete button's click.
        PresetEditor* old = m_editor;
        // Cleared before the commit, so code that runs during it does not find the editor that is
        // going away.
        m_editor = nullptr;
        old->commitName();
        old->hide();
        old->deleteLater();
    }
    // Worked out again because the commit may have changed the presets or the selection.
    const std::optional<QUuid> id = shownId();
    scrollToSelected();
    m_empty->setVisible(!id);
    if (!id)
        return;
    m_editor = new PresetEditor(m_model, m_apps, *id, [this] { return undo(); });
    m_editorColumn->addWidget(m_editor);
}

void PresetsTab::scrollToSelected()
{
    const std::optional<QUuid> selected = m_model.selectedPresetID();
    if (!selected)
        return;
    const auto it =
        std::find_if(m_rows.cbegin(), m_rows.cend(), [&](PresetListRow* row) { return row->preset().id == *selected; });
    if (it == m_rows.cend())
        return;
    // A row just inserted has no position until the layout runs, and ensureWidgetVisible goes by
    // position.
    m_rowsLayout->activate();
    m_scroll->ensureWidgetVisible(*it, 0, 0);
}

// Does nothing if the selected id has left the list.
void PresetsTab::duplicateSelected()
{
    const QList<UserPreset> presets = m_model.presets();
    if (const auto at = indexOf(presets, m_model.selectedPresetID()))
        m_model.duplicatePreset(presets.at(*at), undo());
}

// Does no range check of its own; the up and down buttons are disabled at the ends of the list.
void PresetsTab::moveSelected(int offset)
{
    if (const std::optional<QUuid> id = m_model.selectedPresetID())
        m_model.movePreset(*id, offset, undo());
}
