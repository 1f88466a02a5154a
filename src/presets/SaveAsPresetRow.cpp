/*
 * Saves a run as a preset and shows how far that has got, judged from two stored values. m_savedID
 * is set once the preset has been added to the model, m_savedName only after the model reports no
 * save error. An id without a name therefore means that the next save retries the same preset
 * instead of adding a second one. save moves the row between these states, refresh derives what is
 * visible from them, and edit finds the preset again by its id.
 */
#include "presets/SaveAsPresetRow.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "presets/BlankTrim.h"
#include "ui/ActionButton.h"
#include "ui/InputFocusRing.h"
#include "ui/MIcon.h"
#include "ui/SubmitField.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "ui/WindowUndo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

std::optional<UserPreset> presetWithId(const QList<UserPreset>& presets, const std::optional<QUuid>& id)
{
    // An empty optional equals no id, so a row that has saved nothing finds nothing without a
    // separate test.
    const auto it = std::find_if(presets.cbegin(), presets.cend(), [&](const UserPreset& p) { return p.id == id; });
    return it == presets.cend() ? std::nullopt : std::optional<UserPreset>(*it);
}

} // namespace

SaveAsPresetRow::SaveAsPresetRow(AppModel& model, const RunSpec& spec, QWidget* parent)
    : QWidget(parent), m_model(model), m_spec(spec), m_star(new MIcon(QStringLiteral("star"), 20, false)),
      m_prompt(new TextLabel(L(QStringLiteral("この内容を保存")), UIType::body(), Theme::ink())),
      m_name(new SubmitField), m_save(new ActionButton(ActionKind::small, L(QStringLiteral("保存")))),
      m_savedLabel(new TextLabel(QString(), UIType::note(), Theme::ink())),
      m_edit(new ActionButton(ActionKind::raisedSmall, L(QStringLiteral("編集…")))),
      m_errorLabel(new TextLabel(QString(), UIType::note(), Theme::stop()))
{
    m_star->setColor(Theme::accent());
    m_name->setPlaceholderText(L(QStringLiteral("名前（例: 発表・会議）")));
    m_name->setFont(UIType::body());
    inputFocusRing(m_name);
    m_errorLabel->setWrapping(true);
    connect(m_name, &SubmitField::submitted, this, &SaveAsPresetRow::save);
    connect(m_name, &QLineEdit::textChanged, this, &SaveAsPresetRow::refresh);
    connect(m_save, &QAbstractButton::clicked, this, &SaveAsPresetRow::save);
    connect(m_edit, &QAbstractButton::clicked, this, &SaveAsPresetRow::edit);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_star, 0, Qt::AlignVCenter);
    row->addWidget(m_prompt, 0, Qt::AlignVCenter);
    // While visible, the field takes the free width with its stretch of 1; once it is hidden, the
    // zero stretch further on can expand.
    row->addWidget(m_name, 1, Qt::AlignVCenter);
    row->addWidget(m_save, 0, Qt::AlignVCenter);
    row->addWidget(m_savedLabel, 0, Qt::AlignVCenter);
    row->addStretch(0); // the flexible space of the saved state
    row->addWidget(m_edit, 0, Qt::AlignVCenter);
    auto* line = new QWidget;
    line->setMinimumHeight(44);
    // The widgets were made without a parent; setting the layout makes line their owner.
    line->setLayout(row);
    column->addWidget(line);
    column->addWidget(m_errorLabel);
    refresh();
}

// Reached from the field's submit as well as from the button, so it checks for an empty name
// itself and does not rely on the button being disabled. Once m_savedName is set, further calls do
// nothing.
void SaveAsPresetRow::save()
{
    const QString name = trimBlanks(m_name->text());
    if (name.isEmpty() || m_savedName)
        return;
    QUndoStack* undo = WindowUndo::active();
    // Finds nothing on a first save, and also when the preset from a failed save has since been
    // removed; both cases add a new one.
    if (const auto unsaved = presetWithId(m_model.presets(), m_savedID)) {
        // An earlier save whose file could not be written: the preset is in the list, so only the
        // file is tried again, under the name as it reads now.
        UserPreset renamed = *unsaved;
        renamed.name = name;
        // A retry with the same name passes no undo stack, since there is no change to take back.
        // If the name was edited between the tries, the rename gets the stack.
        m_model.updatePreset(renamed, renamed == *unsaved ? nullptr : undo, L(QStringLiteral("名前の変更")));
    } else {
        // The id is kept before the error is looked at, because a failed write still leaves the
        // preset in the list.
        m_savedID = m_model.addPreset(name, QStringLiteral("coffee"), m_spec, undo);
    }
    if (const auto error = m_model.presetsSaveError()) {
        m_errorLabel->setText(*error);
        refresh();
        return;
    }
    m_errorLabel->clear();
    m_savedName = name;
    refresh();
}

// Opens the preset this row saved, wherever the list has moved it since; once it is gone, the
// editor opens without a choice of ours.
void SaveAsPresetRow::edit()
{
    const bool present = presetWithId(m_model.presets(), m_savedID).has_value();
    m_model.openPresetEditor(present ? m_savedID : std::nullopt);
}

void SaveAsPresetRow::refresh()
{
    const bool saved = m_savedName.has_value();
    m_star->setFill(saved);
    m_prompt->setVisible(!saved);
    m_name->setVisible(!saved);
    m_save->setVisible(!saved);
    // A name of blanks alone counts as empty, by the same trimming that save uses.
    m_save->setEnabled(!trimBlanks(m_name->text()).isEmpty());
    m_savedLabel->setVisible(saved);
    m_edit->setVisible(saved);
    // Typing does not clear the text, so the error stays in view until a save succeeds.
    m_errorLabel->setVisible(!saved && !m_errorLabel->text().isEmpty());
    if (saved)
        m_savedLabel->setText(L(QStringLiteral("「%@」をプリセットに保存しました"), *m_savedName));
}

void SaveAsPresetRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), Theme::radius, Theme::radius);
    // Asks for the colour at each paint instead of keeping it. The corners outside the rounded
    // shape are left unpainted.
    painter.fillPath(shape, Theme::ground().now());
}
