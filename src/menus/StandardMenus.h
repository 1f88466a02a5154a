#pragma once

#include <QList>
#include <QPalette>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

// The application menu and the help menu every application of the maker shares.
class StandardMenus {
public:
    // The help pages: on the web, or a page among the application's resources by its file name.
    struct Help {
        enum class Kind { Web, Local };
        Kind kind = Kind::Web;
        QUrl url;
        QString page;
        static Help web(const QUrl& u) { return {Kind::Web, u, {}}; }
        static Help local(const QString& name) { return {Kind::Local, {}, name}; }
    };

    // Where a bug is reported: a web form, a mail address, or a note the user pastes somewhere.
    struct Report {
        enum class Kind { Web, Mail, Copy };
        Kind kind = Kind::Web;
        QUrl url;
        QString address;
        QString note;
        static Report web(const QUrl& u) { return {Kind::Web, u, {}, {}}; }
        static Report mail(const QString& a) { return {Kind::Mail, {}, a, {}}; }
        static Report copy(const QString& n) { return {Kind::Copy, {}, {}, n}; }
    };

    struct Config {
        QString appName;
        QString version;
        std::optional<Help> help;
        std::optional<Report> report;
        std::optional<QUrl> website;
        std::function<void()> checkForUpdates; // empty: no item
        std::function<void()> showSettings;    // empty: no item
        std::optional<QPalette> palette;       // the release notes' colours; none: their own
    };

    // The menus' texts go through this; the identity until the application sets it.
    static std::function<QString(const QString&)> localize;
    // Web pages and mail open through this: the desktop's default handler unless replaced.
    static std::function<void(const QUrl&)> openUrl;

    // The menus belong to `parent` (none: to the caller).
    static QMenu* appMenuItem(const Config& config, const QList<QAction*>& extraAfterSettings,
                              QWidget* parent = nullptr);
    static QMenu* helpMenuItem(const Config& config, const QList<QAction*>& extra, QWidget* parent = nullptr);

    // A text as a menu shows it literally ("&" is no mnemonic).
    static QString menuText(const QString& text);
};
