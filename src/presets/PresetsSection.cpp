#include "presets/PresetsSection.h"

#include "engine/AppModel.h"
#include "model/L.h"
#include "presets/PresetAddButton.h"
#include "presets/PresetCard.h"
#include "ui/ActionButton.h"
#include "ui/IconButton.h"
#include "ui/ShellActions.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/ToolTip.h"
#include "ui/UIType.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {

constexpr int rowSpacing = 8;
constexpr int columnMinimum = 10;

// A user's name in a menu title: "&" would otherwise become a mnemonic.
QString menuTitle(const QString& text)
{
    QString title = text;
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

PresetsSection::PresetsSection(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    connect(&m_model, &AppModel::presetsChanged, this, &PresetsSection::rebuild);
    rebuild();
}

// Built afresh on every change; the old content goes once its events are done, since a click
// on one of its cards may be what changed the presets.
void PresetsSection::rebuild()
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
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
    connect(m_add, &QAbstractButton::clicked, this, &PresetsSection::openPresetsTab);
    row->addWidget(m_add);
    row->addStretch(1);
}

void PresetsSection::buildCards()
{
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(new TextLabel(L(QStringLiteral("プリセット")), UIType::heading()), 0, Qt::AlignVCenter);
    heading->addWidget(
        new TextLabel(L(QStringLiteral("クリックするとすぐ始まります · ⌥1〜")), UIType::note(), Theme::sub()), 0,
        Qt::AlignVCenter);
    heading->addStretch(1);
    m_edit = new IconButton(QStringLiteral("edit"), 16, 24, Theme::sub());
    const QString editHelp = L(QStringLiteral("追加・編集・並べ替え・削除"));
    m_edit->setHelp(editHelp, editHelp);
    connect(m_edit, &QAbstractButton::clicked, this, &PresetsSection::openPresetsTab);
    heading->addWidget(m_edit, 0, Qt::AlignVCenter);
    column->addLayout(heading);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(columnSpacing);
    grid->setVerticalSpacing(rowSpacing);
    for (int c = 0; c < 2; ++c) {
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, columnMinimum);
    }
    const QList<UserPreset> presets = m_model.presets();
    for (int i = 0; i < std::min<int>(cardLimit, presets.size()); ++i) {
        auto* card = new PresetCard(presets.at(i));
        const RunSpec spec = presets.at(i).spec;
        connect(card, &QAbstractButton::clicked, this, [this, spec] { m_model.start(spec); });
        grid->addWidget(card, i / 2, i % 2);
        m_cards << card;
    }
    column->addLayout(grid);
    if (presets.size() > cardLimit)
        buildMore();
}

void PresetsSection::buildMore()
{
    const QList<UserPreset> presets = m_model.presets();
    const auto rest = presets.size() - cardLimit;
    m_more = new ActionButton(ActionKind::small, L(QStringLiteral("ほか %@件"), QString::number(rest)));
    ToolTip::set(m_more, L(QStringLiteral("5件目からのプリセット。クリックするとすぐ始まります")));
    m_moreMenu = new QMenu(m_more);
    for (int i = cardLimit; i < presets.size(); ++i) {
        const RunSpec spec = presets.at(i).spec;
        QAction* item = m_moreMenu->addAction(menuTitle(presets.at(i).displayName()));
        item->setToolTip(ToolTip::plain(spec.summary()));
        connect(item, &QAction::triggered, this, [this, spec] { m_model.start(spec); });
    }
    connect(m_more, &QAbstractButton::clicked, this,
            [this] { m_moreMenu->popup(m_more->mapToGlobal(QPoint(0, m_more->height()))); });
    auto* row = new QHBoxLayout;
    row->addWidget(m_more);
    row->addStretch(1);
    static_cast<QVBoxLayout*>(m_content->layout())->addLayout(row);
}

void PresetsSection::openPresetsTab()
{
    m_model.setSettingsTab(SettingsTab::presets);
    ShellActions::showSettings();
}
