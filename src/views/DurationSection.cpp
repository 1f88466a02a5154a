/*
 * Builds a tile for each duration option and keeps the highlight in step with the model. A click
 * only reports the tile's key to the model; the highlight moves when choiceChanged runs refresh,
 * which sets or clears the selection on each tile. No tile is selected when the choice matches
 * none of their keys.
 */
#include "views/DurationSection.h"

#include "engine/AppModel.h"
#include "model/DurationOption.h"
#include "model/L.h"
#include "views/DurationTile.h"
#include "views/SectionTitle.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

constexpr int columns = 3;
constexpr int columnMinimum = 10;

} // namespace

DurationSection::DurationSection(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model),
      // The note names the keys as this desktop spells them.
      m_title(new SectionTitle(L(QStringLiteral("何分スリープさせませんか")), QStringLiteral("Ctrl+1〜Ctrl+9")))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(m_title, 0, Qt::AlignLeading);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(spacing);
    grid->setVerticalSpacing(spacing);
    for (int c = 0; c < columns; ++c) {
        // Equal stretch with an equal small minimum lets the columns share the width evenly.
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, columnMinimum);
    }
    const QList<DurationOption>& options = DurationOption::all();
    for (int i = 0; i < options.size(); ++i) {
        auto* tile = new DurationTile(options.at(i));
        const QString key = options.at(i).key;
        connect(tile, &QAbstractButton::clicked, this, [this, key] { m_model.setChoice(key); });
        // Fills row by row: option 5, counted from 0, lands in row 5 / 3 = 1 and column 5 % 3 = 2.
        grid->addWidget(tile, i / columns, i % columns);
        m_tiles << tile;
    }
    column->addLayout(grid);
    connect(&m_model, &AppModel::choiceChanged, this, &DurationSection::refresh);
    refresh();
}

void DurationSection::refresh()
{
    for (DurationTile* tile : m_tiles)
        tile->setSelected(tile->option().key == m_model.choice());
}
