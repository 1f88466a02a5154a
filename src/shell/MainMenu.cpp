/*
 * Builds the menu bar once and sends each edit command to where the user is working. An edit item
 * passes its command name through runEditCommand to editCommand, which tries the focused widget
 * and, for undo and redo, then the window's undo stack. While the Edit menu is open, m_menuWindow
 * holds the window that both the item names and the commands refer to; a shortcut finds it null
 * and goes to the active window. The bar is made before the menus because they take it as parent,
 * and the application-wide shortcuts are set last, over the finished menus.
 */
#include "shell/MainMenu.h"

#include "model/AppInfo.h"
#include "model/L.h"
#include "shell/AppUpdates.h"
#include "shell/EditTarget.h"
#include "shell/FieldUndo.h"
#include "shell/PresetMenu.h"
#include "shell/UndoKeys.h"
#include "update/UpdateChecker.h"
#include "update/Website.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QUndoStack>

#include <optional>

namespace {

QString lookUp(const QString& key)
{
    return L(key);
}

QString title(const char* key)
{
    // The keys are Japanese literals, so they must be decoded as UTF-8; read as Latin-1, L would
    // be asked for a different key.
    return StandardMenus::menuText(L(QString::fromUtf8(key)));
}

// Shortcuts of the main menu reach every window of the application, as a shared menu bar would.
void globalShortcuts(QMenu* menu)
{
    // Only the actions present now are reached; one added later keeps Qt's default window context
    // unless its maker sets another.
    for (QAction* item : menu->actions()) {
        item->setShortcutContext(Qt::ApplicationShortcut);
        if (item->menu())
            globalShortcuts(item->menu());
    }
}

QAction* addCommand(QMenu* menu, const char* key, const QKeySequence& shortcut, std::function<void()> run)
{
    QAction* item = menu->addAction(title(key));
    item->setShortcut(shortcut);
    // The menu is the connection's context, so the stored callable goes when the menu does.
    QObject::connect(item, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return item;
}

QUndoStack* undoStackOf(const QWidget* window)
{
    // Only a stack whose parent is the window itself counts, which is how MainWindow makes its
    // own; one deeper in the widget tree gives null.
    return window ? window->findChild<QUndoStack*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool hasCommand(const QWidget* widget, const char* command)
{
    // Qt looks methods up by full signature, so "cut" is asked for as "cut()". Inherited slots are
    // found too; -1 means there is none.
    return widget && widget->metaObject()->indexOfMethod(QByteArray(command).append("()").constData()) >= 0;
}

// Gives nothing for cut, copy, paste and selectAll, which editCommand then handles without any
// undo stack. Taking a QByteArray makes == compare the characters and not the pointers.
std::optional<FieldUndo::Step> undoStep(const QByteArray& command)
{
    if (command == "undo")
        return FieldUndo::Step::undo;
    if (command == "redo")
        return FieldUndo::Step::redo;
    return std::nullopt;
}

} // namespace

MainMenu::MainMenu(AppModel& model, Hooks hooks, QObject* parent)
    : QObject(parent), m_model(model), m_hooks(std::move(hooks))
{
    buildMainMenu();
}

// m_bar is a QPointer: if a window owned the bar and has already destroyed it, it reads null here
// and is not deleted twice.
MainMenu::~MainMenu()
{
    // Until a window takes it, the menu bar is ours.
    if (m_bar && !m_bar->parent())
        delete m_bar;
}

StandardMenus::Config MainMenu::standardMenusConfig(std::function<void()> showSettings)
{
    StandardMenus::Config config;
    config.appName = AppInfo::name();
    config.version = AppInfo::version();
    config.help = StandardMenus::Help::web(Website::url(QStringLiteral("/apps/tavrel/help/")));
    // The query goes in by itself: as part of the path its "?" would be escaped.
    QUrl report = Website::url(QStringLiteral("/contact/"));
    report.setQuery(QStringLiteral("type=bug"));
    config.report = StandardMenus::Report::web(report);
    config.website = Website::url(QString::fromLatin1(Website::productPath));
    // Static, like this function, so the configuration needs no MainMenu.
    config.checkForUpdates = &MainMenu::checkForUpdates;
    config.showSettings = std::move(showSettings);
    return config;
}

void MainMenu::checkForUpdates()
{
    AppUpdates::shared().prompt().checkNow(AppInfo::name(), AppInfo::version(),
                                           UpdateFeed::Source::remote(UpdateChecker::source()));
}

void MainMenu::buildMainMenu()
{
    // Set before the first menu is made, since StandardMenus may look its texts up while building.
    StandardMenus::localize = lookUp;
    const StandardMenus::Config config = standardMenusConfig(m_hooks.showSettings);

    m_bar = new QMenuBar;
    m_target = new EditTarget(m_bar, this);
    m_bar->addMenu(StandardMenus::appMenuItem(config, {}, m_bar));
    m_bar->addMenu(makeEditMenu());
    auto* presets = new QMenu(title("プリセット"), m_bar);
    m_presets = new PresetMenu(m_model, presets, this);
    m_bar->addMenu(presets);
    m_bar->addMenu(makeWindowMenu());
    m_bar->addMenu(StandardMenus::helpMenuItem(config, {}, m_bar));
    // Each action here comes from addMenu and so has a menu, which globalShortcuts takes without a
    // null check.
    for (QAction* top : m_bar->actions())
        globalShortcuts(top->menu());
}

QMenu* MainMenu::makeEditMenu()
{
    auto* menu = new QMenu(title("編集"), m_bar);
    m_undoItem = addCommand(menu, "取り消す", QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { runEditCommand("undo"); });
    m_redoItem = addCommand(menu, "やり直す", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                            [this] { runEditCommand("redo"); });
    new UndoKeys(m_undoItem, m_redoItem, this);
    menu->addSeparator();
    // These names are spelled as Qt's slots, such as QLineEdit::selectAll(), because editCommand
    // looks them up on the focused widget.
    addCommand(menu, "カット", QKeySequence(Qt::CTRL | Qt::Key_X), [this] { runEditCommand("cut"); });
    addCommand(menu, "コピー", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { runEditCommand("copy"); });
    addCommand(menu, "ペースト", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { runEditCommand("paste"); });
    addCommand(menu, "すべてを選択", QKeySequence(Qt::CTRL | Qt::Key_A), [this] { runEditCommand("selectAll"); });
    connect(menu, &QMenu::aboutToShow, this, [this] {
        // Taken once on opening, so the names shown and the command run concern the same window
        // even if another becomes active meanwhile.
        m_menuWindow = m_target->window();
        nameUndoItems();
        // A step may come while the menu is open: the window the click left commits a typed name.
        if (QUndoStack* undo = undoStackOf(m_menuWindow))
            m_stepsWatch = connect(undo, &QUndoStack::indexChanged, this, &MainMenu::nameUndoItems);
    });
    // An item chosen in the menu runs after the menu has hidden; only then is it closed for good.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        // Without this, the next opening would overwrite the handle and leave the earlier stack
        // connected. When the window had no stack, there is nothing to disconnect and the call
        // does no harm.
        disconnect(m_stepsWatch);
        // Cleared at once, it would leave the chosen item without its window, and editCommand
        // would fall back to the active one.
        QTimer::singleShot(0, this, [this] { m_menuWindow = nullptr; });
    });
    return menu;
}

// The window the user works in, not the one that holds the menu bar.
QMenu* MainMenu::makeWindowMenu()
{
    auto* menu = new QMenu(title("ウインドウ"), m_bar);
    addCommand(menu, "しまう", QKeySequence(Qt::CTRL | Qt::Key_M), [] {
        if (QWidget* window = QApplication::activeWindow())
            window->showMinimized();
    });
    addCommand(menu, "閉じる", QKeySequence(Qt::CTRL | Qt::Key_W), [] {
        // close() only asks: MainWindow ignores the close event and quits or puts itself away.
        if (QWidget* window = QApplication::activeWindow())
            window->close();
    });
    return menu;
}

QMenu* MainMenu::presetMenu() const
{
    return m_presets->menu();
}

QMenu* MainMenu::rebuildPresetMenu()
{
    m_presets->rebuildPresetMenu();
    return m_presets->menu();
}

void MainMenu::runEditCommand(const char* command)
{
    // Null while the menu is closed, and also when the window was destroyed in the meantime;
    // editCommand then takes the active window.
    editCommand(command, m_menuWindow);
}

// A focused field with typing of its own to undo undoes that; the item then says only what it
// does. Otherwise it names the window's step.
void MainMenu::nameUndoItems()
{
    QWidget* window = m_menuWindow ? m_menuWindow.data() : m_target->window();
    const QUndoStack* undo = undoStackOf(window);
    // The window remembers its focused child even while it is not the active window.
    QWidget* focus = window ? window->focusWidget() : nullptr;
    // Undo and redo are judged apart: a field with typing to undo but none to redo leaves the undo
    // item plain, while the redo item can still name the window's step.
    const bool windowUndoes = undo && undo->canUndo() && !FieldUndo::owner(focus, FieldUndo::Step::undo);
    const bool windowRedoes = undo && undo->canRedo() && !FieldUndo::owner(focus, FieldUndo::Step::redo);
    m_undoItem->setText(windowUndoes ? StandardMenus::menuText(L(QStringLiteral("「%@」を取り消す"), undo->undoText()))
                                     : title("取り消す"));
    m_redoItem->setText(windowRedoes ? StandardMenus::menuText(L(QStringLiteral("「%@」をやり直す"), undo->redoText()))
                                     : title("やり直す"));
}

void MainMenu::editCommand(const char* command, QWidget* window)
{
    if (!window)
        window = QApplication::activeWindow();
    QWidget* focus = window ? window->focusWidget() : QApplication::focusWidget();
    const std::optional<FieldUndo::Step> step = undoStep(command);
    if (!step) {
        // A focused widget without the method, or no focus at all, makes the command do nothing.
        if (hasCommand(focus, command))
            QMetaObject::invokeMethod(focus, command);
        return;
    }
    // The field's own typing first, then the window's steps.
    if (QWidget* field = FieldUndo::owner(focus, *step)) {
        QMetaObject::invokeMethod(field, command);
        return;
    }
    QUndoStack* undo = undoStackOf(window);
    if (!undo)
        return;
    // QUndoStack ignores undo with nothing done and redo with nothing undone, so neither is
    // checked first.
    if (*step == FieldUndo::Step::undo)
        undo->undo();
    else
        undo->redo();
}
