/*
 * Builds the application and help menus from a Config and supplies the texts they show. Labels are
 * looked up by their Japanese key, filled with the application name where needed, and then passed
 * through menuText. The menu builders copy what their actions need out of the Config, because the
 * actions run long after the builder has returned. The static hooks for translation and for
 * opening addresses are shared by the whole program and can be replaced.
 */
#include "menus/StandardMenus.h"

#include "model/L.h"
#include "platform/AppBundle.h"
#include "ui/Alerts.h"
#include "ui/MenuTitle.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>

namespace {

QString title(const QString& key)
{
    return StandardMenus::menuText(StandardMenus::L(key));
}

// The name goes in as an argument after the lookup, so a "%" in it is never read as a format.
QString titleWithName(const QString& key, const QString& appName)
{
    return StandardMenus::menuText(StandardMenus::L(key, appName));
}

// The menu owns the action and is the connection's context, so the callback goes with it. An empty
// callback leaves an item that does nothing.
QAction* addItem(QMenu* menu, const QString& text, std::function<void()> run, const QKeySequence& key = {})
{
    QAction* action = menu->addAction(text);
    action->setShortcut(key);
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] {
        if (run)
            run();
    });
    return action;
}

// Hiding an application is minimising its windows here; menus, tool tips and popups are left alone.
void minimiseWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            w->showMinimized();
    }
}

// The first of the user's languages that the application folder has a string table for; the
// tables' own language, Japanese, when none matches.
QString preferredLocalization()
{
    const QDir resources(AppBundle::resourcesPath());
    for (const QString& language : QLocale().uiLanguages()) {
        // Only the language part counts: "en-US" and "en_GB" both look for en.lproj.
        const QString code = language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
        if (resources.exists(code + QStringLiteral(".lproj")))
            return code;
    }
    return QStringLiteral("ja");
}

// A missing file, broken JSON and a value that is no string all end as nullopt, which lets the
// caller fall back. An empty string in the table is a valid entry. The file is read anew on each
// call.
std::optional<QString> tableEntry(const QString& localization, const QString& key)
{
    QFile file(AppBundle::resourcesPath() + QLatin1Char('/') + localization +
               QStringLiteral(".lproj/StandardMenus.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Groups of the help menu, one separator between consecutive groups.
void addGroup(QMenu* menu, const QList<QAction*>& group)
{
    // Returning before the separator keeps an absent group from leaving a stray or doubled line.
    if (group.isEmpty())
        return;
    if (!menu->actions().isEmpty())
        menu->addSeparator();
    menu->addActions(group);
}

// The action belongs to the menu but is not shown in it until addGroup adds it. Unlike in addItem,
// the callback must not be empty, as calling an empty std::function throws.
QAction* makeItem(QMenu* menu, const QString& text, std::function<void()> run)
{
    auto* action = new QAction(text, menu);
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return action;
}

} // namespace

// The last resort of L for a key without a table entry; by default the key itself is shown.
std::function<QString(const QString&)> StandardMenus::localize = [](const QString& key) { return key; };
std::function<bool(const QUrl&)> StandardMenus::openUrl = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
};
// Turns null by itself when the menu owning the action is destroyed.
QPointer<QAction> StandardMenus::updateItem;

QString StandardMenus::L(const QString& key)
{
    // Japanese needs no table, since the keys are the Japanese texts; neither a table nor the
    // localize hook is consulted for it.
    const QString localization = preferredLocalization();
    if (localization.startsWith(QStringLiteral("ja")))
        return key;
    if (std::optional<QString> entry = tableEntry(localization, key))
        return *entry;
    return localize(key);
}

QString StandardMenus::L(const QString& key, const QString& argument)
{
    return fillPlaceholders(L(key), {argument});
}

std::unique_ptr<QMessageBox> StandardMenus::aboutBox(const QString& appName, const QString& version)
{
    AlertContent content{appName, L(QStringLiteral("バージョン %@"), version), {QStringLiteral("OK")}, 0, true};
    content.title = L(QStringLiteral("%@について"), appName);
    return Alerts::messageBox(content);
}

// The alert appears only when the hook returns false, so a replacement must report success
// truthfully.
void StandardMenus::openInBrowser(const QUrl& url)
{
    if (!openUrl(url))
        Alerts::addressNotOpened(url);
}

QString StandardMenus::menuText(const QString& text)
{
    return menuTitle(text);
}

// The services menu and "hide others" / "show all" have no counterpart on this desktop and are left
// out; hiding minimises the application's windows.
QMenu* StandardMenus::appMenuItem(const Config& config, const QList<QAction*>& extraAfterSettings, QWidget* parent)
{
    const QString name = config.appName;
    const QString version = config.version;
    auto* menu = new QMenu(menuText(name), parent);
    // The box is a temporary that lives to the end of the statement, so it is destroyed only after
    // exec() returns.
    addItem(menu, titleWithName(QStringLiteral("%@について"), name),
            [name, version] { aboutBox(name, version)->exec(); });
    if (config.checkForUpdates)
        updateItem = addItem(menu, title(QStringLiteral("アップデートを確認…")), config.checkForUpdates);
    // The extra actions follow the settings item in one group. With neither settings nor extras no
    // separator is added here, so the one before the hide item stands alone.
    if (config.showSettings) {
        menu->addSeparator();
        addItem(menu, title(QStringLiteral("設定…")), config.showSettings, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    } else if (!extraAfterSettings.isEmpty()) {
        menu->addSeparator();
    }
    menu->addActions(extraAfterSettings);
    menu->addSeparator();
    addItem(menu, titleWithName(QStringLiteral("%@を非表示"), name), minimiseWindows,
            QKeySequence(Qt::CTRL | Qt::Key_H));
    menu->addSeparator();
    addItem(
        menu, titleWithName(QStringLiteral("%@を終了"), name), [] { QCoreApplication::quit(); },
        QKeySequence(Qt::CTRL | Qt::Key_Q));
    return menu;
}

QMenu* StandardMenus::helpMenuItem(const Config& config, const QList<QAction*>& extra, QWidget* parent)
{
    auto* menu = new QMenu(title(QStringLiteral("ヘルプ")), parent);
    if (config.help) {
        const Help help = *config.help;
        const QString helpTitle = L(QStringLiteral("%@ヘルプ"), config.appName);
        // The window gets the plain title; only the label goes through menuText.
        QAction* item = makeItem(menu, menuText(helpTitle), [help, helpTitle] { openHelp(help, helpTitle); });
        // F1 as well: the help key every other application on this desktop answers.
        item->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Question), QKeySequence(QKeySequence::HelpContents)});
        addGroup(menu, {item});
    }
    addGroup(menu, {makeItem(menu, title(QStringLiteral("改定履歴")), [config] { showReleaseNotes(config); })});
    // Report and website share one group; with neither configured, the list stays empty and adds
    // nothing.
    QList<QAction*> contact;
    if (config.report) {
        const Report r = *config.report;
        contact << makeItem(menu, title(QStringLiteral("不具合を報告")), [r, config] { report(r, config); });
    }
    if (config.website) {
        const QUrl site = *config.website;
        contact << makeItem(menu, titleWithName(QStringLiteral("%@のウェブサイト"), config.appName),
                            [site] { openInBrowser(site); });
    }
    addGroup(menu, contact);
    // Adding the caller's actions does not transfer ownership, so they must outlive their use in
    // the menu.
    addGroup(menu, extra);
    return menu;
}
