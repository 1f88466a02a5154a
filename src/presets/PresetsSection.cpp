/*
 * Shows the model's presets by throwing away one content widget and building another whenever the
 * model reports a change. rebuild drops the pointers into the old content, then fills the new one
 * with either the add button alone or a header and a grid of cards, with a menu for the presets
 * past cardLimit. What a state does not build stays null, and the accessors hand that null on.
 * Menu items and edit entries call straight into the model, and the section keeps no copy of the
 * presets.
 */
#include "presets/PresetsSection.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "presets/PlainButton.h"
#include "presets/PresetAddButton.h"
#include "presets/PresetCard.h"
#include "presets/PresetShortcut.h"
#include "ui/BaselineAlign.h"
#include "ui/MenuTitle.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {

constexpr int partSpacing = 10;
constexpr int columnMinimum = 10;
constexpr qreal editSpacing = 4;

} // namespace

PresetsSection::PresetsSection(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    connect(&m_model, &AppModel::presetsChanged, this, &PresetsSection::rebuild);
    rebuild();
}

QString PresetsSection::moreItemTitle(const UserPreset& preset, qsizetype index)
{
    const QString name = menuTitle(preset.displayName());
    const std::optional<QString> key = PresetShortcut::label(index);
    // An ideographic space sets the key apart from the name. An index without a key gives the bare
    // name, with no trailing space.
    return key ? name + QChar(0x3000) + *key : name;
}

// Built afresh on every change; the old content goes once its events are done, since a click
// on one of its cards may be what changed the presets.
void PresetsSection::rebuild()
{
    if (m_content) {
        // deleteLater waits for the event loop, so until then the old content still sits in
        // m_column. Hiding it takes it out of the layout's space at once, and the two contents are
        // not seen one above the other.
        m_content->hide();
        m_content->deleteLater();
    }
    // The builders set only the parts they make, so all of these must be reset first or an
    // accessor could return a widget that is about to be deleted.
    m_add = nullptr;
    m_edit = nullptr;
    m_cards.clear();
    m_more = nullptr;
    m_moreMenu = nullptr;
    m_content = new QWidget(this);
    m_column->addWidget(m_content);
    if (m_model.presets().isEmpty())
        buildEmpty();
    else
        buildCards();
    updateGeometry();
}

void PresetsSection::buildEmpty()
{
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    m_add = new PresetAddButton;
    connect(m_add, &QAbstractButton::clicked, this, &PresetsSection::openEditor);
    row->addWidget(m_add);
}

QWidget* PresetsSection::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(partSpacing);
    auto* title = new TextLabel(L(QStringLiteral("プリセット")), UIType::heading(), Theme::ink());
    auto* hint = new TextLabel(L(QStringLiteral("クリックするとすぐ始まります · ⌥1〜")), UIType::note(), Theme::sub());
    hint->setContentsMargins(0, BaselineAlign::textOffset(UIType::heading(), UIType::note()), 0, 0);
    m_edit = new PlainButton(
        {LabelPart::iconPart(QStringLiteral("edit"), 16), LabelPart::textPart(L(QStringLiteral("編集…")))}, editSpacing,
        UIType::note(), Theme::accent());
    ToolTip::set(m_edit, L(QStringLiteral("追加・編集・並べ替え・削除")));
    connect(m_edit, &QAbstractButton::clicked, this, &PresetsSection::openEditor);
    // The button's text sits centred in it; lowering it by the difference of the line heights
    // puts it on the title's baseline.
    const int editTop = BaselineAlign::textOffset(UIType::heading(), UIType::note()) +
                        (QFontMetrics(UIType::note()).height() - m_edit->sizeHint().height()) / 2;
    row->addWidget(title, 0, Qt::AlignTop);
    row->addWidget(hint, 0, Qt::AlignTop);
    row->addStretch(1);
    auto* editBox = new QVBoxLayout;
    // A layout margin must not be negative, which editTop becomes for a tall button. With an
    // offset of 4 and a note line of 14, a button of 18 gives 4 - 2 = 2, while one of 26 gives 4 -
    // 6 = -2 and is held at 0.
    editBox->setContentsMargins(0, std::max(0, editTop), 0, 0);
    editBox->addWidget(m_edit);
    row->addLayout(editBox);
    return header;
}

void PresetsSection::buildCards()
{
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(partSpacing);
    column->addWidget(buildHeader());

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(columnSpacing);
    grid->setVerticalSpacing(rowSpacing);
    for (int c = 0; c < 2; ++c) {
        // Equal stretch shares the width evenly between the columns, whatever the names on the
        // cards.
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, columnMinimum);
    }
    const QList<UserPreset> presets = m_model.presets();
    for (int i = 0; i < std::min<qsizetype>(cardLimit, presets.size()); ++i) {
        auto* card = new PresetCard(m_model, presets.at(i), i);
        // Fills row by row: index 2 lands in row 1, column 0, and index 3 beside it.
        grid->addWidget(card, i / 2, i % 2);
        m_cards << card;
    }
    // An odd last card keeps its column's width: the empty cell still counts with its spacing.
    if (m_cards.size() % 2 == 1)
        grid->addWidget(new QWidget, static_cast<int>(m_cards.size()) / 2, 1);
    column->addLayout(grid);
    if (presets.size() > cardLimit)
        buildMore(column);
}

void PresetsSection::buildMore(QVBoxLayout* column)
{
    const QList<UserPreset> presets = m_model.presets();
    const QString label = L(QStringLiteral("ほか %@件"), QString::number(presets.size() - cardLimit));
    m_more = new PlainButton({LabelPart::textPart(label)}, 0, UIType::note(), Theme::accent());
    ToolTip::set(m_more, L(QStringLiteral("5件目からのプリセット。クリックするとすぐ始まります")));
    // Owned by the button, so the menu goes with the old content when the section is rebuilt.
    m_moreMenu = new QMenu(m_more);
    // Starts at the index after the last card, and the index stays the one in the whole list
    // because the shortcut label depends on it. With 7 presets the label counts 3 and the items
    // are indices 4 to 6.
    for (qsizetype i = cardLimit; i < presets.size(); ++i) {
        const RunSpec spec = presets.at(i).spec;
        QAction* item = m_moreMenu->addAction(moreItemTitle(presets.at(i), i));
        connect(item, &QAction::triggered, this, [this, spec] { m_model.start(spec); });
    }
    m_moreMenu->addSeparator();
    connect(m_moreMenu->addAction(L(QStringLiteral("編集…"))), &QAction::triggered, this, &PresetsSection::openEditor);
    // popup returns at once where exec would block here until the menu closes. The position is
    // worked out at the click, from the button's lower left corner.
    connect(m_more, &QAbstractButton::clicked, this,
            [this] { m_moreMenu->popup(m_more->mapToGlobal(QPoint(0, m_more->height()))); });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_more);
    column->addLayout(row);
}

void PresetsSection::openEditor()
{
    m_model.openPresetEditor(std::nullopt);
}
