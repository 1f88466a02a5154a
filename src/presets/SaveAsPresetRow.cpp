#include "presets/SaveAsPresetRow.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "ui/ActionButton.h"
#include "ui/InputFocusRing.h"
#include "ui/MIcon.h"
#include "ui/SubmitField.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QUndoStack>

#include <algorithm>

namespace {

// The undo stack of the window the user works in: the shell gives each window its own as a
// direct child. None when no window is active.
QUndoStack* activeUndoStack()
{
    QWidget* window = QApplication::activeWindow();
    return window ? window->findChild<QUndoStack*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

SaveAsPresetRow::SaveAsPresetRow(AppModel& model, const RunSpec& spec, QWidget* parent)
    : QWidget(parent), m_model(model), m_spec(spec), m_star(new MIcon(QStringLiteral("star"), 20, false)),
      m_prompt(new TextLabel(L(QStringLiteral("この内容を保存")), UIType::body(), Theme::ink())),
      m_name(new SubmitField), m_save(new ActionButton(ActionKind::small, L(QStringLiteral("保存")))),
      m_savedLabel(new TextLabel(QString(), UIType::body(), Theme::ink())),
      m_edit(new ActionButton(ActionKind::small, L(QStringLiteral("編集…"))))
{
    m_star->setColor(Theme::accent());
    m_name->setPlaceholderText(L(QStringLiteral("名前（例: 発表・会議）")));
    m_name->setFont(UIType::body());
    inputFocusRing(m_name);
    connect(m_name, &SubmitField::submitted, this, &SaveAsPresetRow::save);
    connect(m_name, &QLineEdit::textChanged, this, &SaveAsPresetRow::refresh);
    connect(m_save, &QAbstractButton::clicked, this, &SaveAsPresetRow::save);
    connect(m_edit, &QAbstractButton::clicked, this, &SaveAsPresetRow::edit);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_star, 0, Qt::AlignVCenter);
    row->addWidget(m_prompt, 0, Qt::AlignVCenter);
    row->addWidget(m_name, 1, Qt::AlignVCenter);
    row->addWidget(m_save, 0, Qt::AlignVCenter);
    row->addWidget(m_savedLabel, 0, Qt::AlignVCenter);
    row->addWidget(m_edit, 0, Qt::AlignVCenter);
    row->addStretch(0); // takes the field's room once it has gone
    refresh();
}

void SaveAsPresetRow::save()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty() || m_savedName)
        return;
    m_savedID = m_model.addPreset(name, QStringLiteral("coffee"), m_spec, activeUndoStack());
    m_savedName = name;
    refresh();
}

// Opens the preset this row saved, wherever the list has moved it since; once it is gone, the
// editor opens without a choice of ours.
void SaveAsPresetRow::edit()
{
    const QList<UserPreset> presets = m_model.presets();
    const bool present =
        std::any_of(presets.cbegin(), presets.cend(), [&](const UserPreset& preset) { return preset.id == m_savedID; });
    m_model.openPresetEditor(present ? m_savedID : std::nullopt);
}

void SaveAsPresetRow::refresh()
{
    const bool saved = m_savedName.has_value();
    m_star->setFill(saved);
    m_prompt->setVisible(!saved);
    m_name->setVisible(!saved);
    m_save->setVisible(!saved);
    m_save->setEnabled(!m_name->text().trimmed().isEmpty());
    m_savedLabel->setVisible(saved);
    m_edit->setVisible(saved);
    if (saved)
        m_savedLabel->setText(L(QStringLiteral("「%@」をプリセットに保存しました"), *m_savedName));
}
