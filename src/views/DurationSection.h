#pragma once

#include <QList>
#include <QWidget>

class AppModel;
class DurationTile;
class SectionTitle;

// The nine fixed durations as tiles in three equal columns; a tile (or Ctrl and its key) chooses
// it, and the tile of the model's choice is drawn selected.
class DurationSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 8;

    explicit DurationSection(AppModel& model, QWidget* parent = nullptr);

    SectionTitle* title() const { return m_title; }
    QList<DurationTile*> tiles() const { return m_tiles; }

private:
    void refresh();

    AppModel& m_model;
    SectionTitle* m_title;
    QList<DurationTile*> m_tiles;
};
