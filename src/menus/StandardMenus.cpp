#include "menus/StandardMenus.h"

#include "engine/Alerts.h"
#include "model/L.h"
#include "platform/AppBundle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeySequence>
#include <QMenu>

namespace {

QString text(const QString& key, const QStringList& args = {})
{
    return StandardMenus::menuText(fillPlaceholders(StandardMenus::localize(key), args));
}

QAction* addItem(QMenu* menu, const QString& title, std::function<void()> run, const QKeySequence& key = {})
{
    QAction* action = menu->addAction(title);
    action->setShortcut(key);
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] {
        if (run)
            run();
    });
    return action;
}

// The platform's standard about panel: name and version.
void showAbout(const QString& appName, const QString& version)
{
    Alerts::info(appName, fillPlaceholders(StandardMenus::localize(QStringLiteral("バージョン %@")), {version}));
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

void openHelp(const StandardMenus::Help& help)
{
    if (help.kind == StandardMenus::Help::Kind::Web) {
        StandardMenus::openUrl(help.url);
        return;
    }
    StandardMenus::openUrl(QUrl::fromLocalFile(AppBundle::resourcesPath() + QLatin1Char('/') + help.page));
}

void report(const StandardMenus::Report& report)
{
    switch (report.kind) {
    case StandardMenus::Report::Kind::Web:
        StandardMenus::openUrl(report.url);
        return;
    case StandardMenus::Report::Kind::Mail: {
        QUrl mail;
        mail.setScheme(QStringLiteral("mailto"));
        mail.setPath(report.address);
        StandardMenus::openUrl(mail);
        return;
    }
    case StandardMenus::Report::Kind::Copy:
        QGuiApplication::clipboard()->setText(report.note);
        return;
    }
}

void addExtras(QMenu* menu, const QList<QAction*>& extra)
{
    if (extra.isEmpty())
        return;
    menu->addSeparator();
    menu->addActions(extra);
}

} // namespace

std::function<QString(const QString&)> StandardMenus::localize = [](const QString& key) { return key; };
std::function<void(const QUrl&)> StandardMenus::openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

QString StandardMenus::menuText(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The services menu and "hide others" / "show all" have no counterpart on this desktop and are left
// out; hiding minimises the application's windows.
QMenu* StandardMenus::appMenuItem(const Config& config, const QList<QAction*>& extraAfterSettings, QWidget* parent)
{
    const QString name = config.appName;
    const QString version = config.version;
    auto* menu = new QMenu(menuText(name), parent);
    addItem(menu, text(QStringLiteral("%@について"), {name}), [name, version] { showAbout(name, version); });
    if (config.checkForUpdates)
        addItem(menu, text(QStringLiteral("アップデートを確認…")), config.checkForUpdates);
    menu->addSeparator();
    if (config.showSettings)
        addItem(menu, text(QStringLiteral("設定…")), config.showSettings, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    menu->addActions(extraAfterSettings);
    menu->addSeparator();
    addItem(menu, text(QStringLiteral("%@を非表示"), {name}), minimiseWindows, QKeySequence(Qt::CTRL | Qt::Key_H));
    menu->addSeparator();
    addItem(
        menu, text(QStringLiteral("%@を終了"), {name}), [] { QCoreApplication::quit(); },
        QKeySequence(Qt::CTRL | Qt::Key_Q));
    return menu;
}

QMenu* StandardMenus::helpMenuItem(const Config& config, const QList<QAction*>& extra, QWidget* parent)
{
    auto* menu = new QMenu(text(QStringLiteral("ヘルプ")), parent);
    if (config.help) {
        const Help help = *config.help;
        QAction* item = addItem(menu, text(QStringLiteral("%@ヘルプ"), {config.appName}), [help] { openHelp(help); });
        // F1 as well: the help key every other application on this desktop answers.
        item->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Question), QKeySequence(QKeySequence::HelpContents)});
    }
    // Shown always; it opens once the release notes window exists.
    addItem(menu, text(QStringLiteral("改定履歴")), {})->setEnabled(false);
    if (config.report) {
        const Report r = *config.report;
        addItem(menu, text(QStringLiteral("不具合を報告")), [r] { report(r); });
    }
    if (config.website) {
        const QUrl site = *config.website;
        addItem(menu, text(QStringLiteral("%@のウェブサイト"), {config.appName}),
                [site] { StandardMenus::openUrl(site); });
    }
    addExtras(menu, extra);
    return menu;
}
