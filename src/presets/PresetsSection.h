#pragma once

#include <QList>
#include <QWidget>

class AppModel;
class PlainButton;
class PresetAddButton;
class PresetCard;
class QMenu;
class QVBoxLayout;
struct UserPreset;

// The presets at the top of the setup screen: an invitation to make one while there are none;
// otherwise a header, the first presets as cards in two columns and a menu with the rest. A card
// or a menu item starts its preset at once; every edit entry opens the presets tab. It follows
// the model's presets.
class PresetsSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardLimit = 4;
    static constexpr int columnSpacing = 8;
    static constexpr int rowSpacing = 8;

    explicit PresetsSection(AppModel& model, QWidget* parent = nullptr);

    PresetAddButton* addButton() const { return m_add; } // null while there are presets
    PlainButton* editButton() const { return m_edit; }   // null without presets
    QList<PresetCard*> cards() const { return m_cards; }
    PlainButton* moreButton() const { return m_more; } // null up to cardLimit presets
    QMenu* moreMenu() const { return m_moreMenu; }

    // A more-menu item's title: the name, then the key for the fifth to the ninth preset.
    static QString moreItemTitle(const UserPreset& preset, qsizetype index);

private:
    void rebuild();
    void buildEmpty();
    void buildCards();
    QWidget* buildHeader();
    void buildMore(QVBoxLayout* column);
    void openEditor();

    AppModel& m_model;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    PresetAddButton* m_add = nullptr;
    PlainButton* m_edit = nullptr;
    QList<PresetCard*> m_cards;
    PlainButton* m_more = nullptr;
    QMenu* m_moreMenu = nullptr;
};
