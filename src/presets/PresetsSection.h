#pragma once

#include <QList>
#include <QWidget>

class ActionButton;
class AppModel;
class IconButton;
class PresetAddButton;
class PresetCard;
class QGridLayout;
class QMenu;
class QVBoxLayout;

// The presets at the top of the setup screen: an invitation to make one while there are none;
// otherwise a heading, the first presets as cards and a menu with the rest. A card or a menu item
// starts its preset at once. It follows the model's presets.
class PresetsSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardLimit = 4;
    static constexpr int columnSpacing = 8;

    explicit PresetsSection(AppModel& model, QWidget* parent = nullptr);

    PresetAddButton* addButton() const { return m_add; } // null while there are presets
    IconButton* editButton() const { return m_edit; }    // null without presets
    QList<PresetCard*> cards() const { return m_cards; }
    ActionButton* moreButton() const { return m_more; } // null up to cardLimit presets
    QMenu* moreMenu() const { return m_moreMenu; }

private:
    void rebuild();
    void buildEmpty();
    void buildCards();
    void buildMore();
    void openPresetsTab();

    AppModel& m_model;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    PresetAddButton* m_add = nullptr;
    IconButton* m_edit = nullptr;
    QList<PresetCard*> m_cards;
    ActionButton* m_more = nullptr;
    QMenu* m_moreMenu = nullptr;
};
