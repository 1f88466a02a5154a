/*
 * Fills a menu with one item per preset and starts the chosen one through the model. Each item
 * carries its index as a tag, and startPresetFromMenu() looks that index up in a newly read list.
 * rebuildPresetMenu() replaces all items and ends with validate(), which also runs alone when the
 * phase or the busy message changes. The menu is held by a guarded pointer, so a menu that is null
 * or already destroyed makes both do nothing.
 */
#include "shell/PresetMenu.h"

#include "engine/AppModel.h"
#include "menus/StandardMenus.h"
#include "model/L.h"
#include "shell/MenuAction.h"
#include "ui/QuietFocusWindow.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>

namespace {

bool textHasFocus()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && QuietFocus::isTextInput(focus);
}

} // namespace

PresetMenu::PresetMenu(AppModel& model, QMenu* menu, QObject* parent) : QObject(parent), m_model(model), m_menu(menu)
{
    connect(&m_model, &AppModel::presetsChanged, this, &PresetMenu::rebuildPresetMenu);
    // A shortcut of a disabled item never fires, so the state follows the run and not only the menu.
    connect(&m_model, &AppModel::phaseChanged, this, &PresetMenu::validate);
    connect(&m_model, &AppModel::busyMessageChanged, this, &PresetMenu::validate);
    if (m_menu)
        connect(m_menu, &QMenu::aboutToShow, this, &PresetMenu::rebuildPresetMenu);
    rebuildPresetMenu();
}

void PresetMenu::rebuildPresetMenu()
{
    if (!m_menu)
        return;
    // clear() deletes the items the menu owns, and their connections go with them, so the lambda
    // below never runs with a deleted item.
    m_menu->clear();
    const QList<UserPreset> presets = m_model.presets();
    if (presets.isEmpty()) {
        QAction* none = m_menu->addAction(StandardMenus::menuText(L(QStringLiteral("まだプリセットはありません"))));
        none->setEnabled(false);
    }
    for (int i = 0; i < presets.size(); ++i) {
        QAction* item = m_menu->addAction(StandardMenus::menuText(presets[i].displayName()));
        MenuActions::set(item, MenuAction::startPresetFromMenu, i);
        item->setToolTip(presets[i].spec.summary());
        // Index 0 gives Alt+1 and index 8 gives Alt+9. Index 9 gets no key, because Key_1 + 9 is
        // no longer a digit.
        if (i < keyedPresets)
            item->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + i)));
        item->setShortcutContext(Qt::ApplicationShortcut);
        connect(item, &QAction::triggered, this, [this, item] { startPresetFromMenu(MenuActions::tag(item)); });
    }
    m_menu->addSeparator();
    QAction* edit = m_menu->addAction(StandardMenus::menuText(L(QStringLiteral("プリセットを編集…"))));
    connect(edit, &QAction::triggered, this, &PresetMenu::editPresetsFromMenu);
    // New items start enabled, so the state has to be applied again after each filling.
    validate();
}

bool PresetMenu::canStartPreset() const
{
    return m_model.phase() != Phase::running && !m_model.isBusy() && !textHasFocus();
}

void PresetMenu::startPresetFromMenu(int tag)
{
    const QList<UserPreset> presets = m_model.presets();
    // The list may have shrunk since the item was made: with two presets left, tag 2 is out of
    // range and starts nothing.
    if (tag < 0 || tag >= presets.size() || !canStartPreset())
        return;
    m_model.start(presets[tag].spec);
}

void PresetMenu::editPresetsFromMenu()
{
    m_model.openPresetEditor(std::nullopt);
}

// The text-focus part is checked when an item runs: focus moves without telling the menu.
void PresetMenu::validate()
{
    if (!m_menu)
        return;
    const bool enabled = m_model.phase() != Phase::running && !m_model.isBusy();
    for (QAction* item : m_menu->actions()) {
        // The editor item and the placeholder for an empty list don't carry this action, so they
        // keep their own state.
        if (MenuActions::of(item) == MenuAction::startPresetFromMenu)
            item->setEnabled(enabled);
    }
}
