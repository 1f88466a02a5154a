#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include <memory>

class QAction;
class QMenu;
class QMessageBox;
class QWidget;

// The application menu and the help menu every application of the maker shares, with the help
// window, the bug report and the release-notes window they lead to. Main thread only.
class StandardMenus {
public:
    // The help pages: on the web, or an HTML page among the application's resources by its name
    // without the extension.
    struct Help {
        enum class Kind { web, bundled };
        Kind kind = Kind::web;
        QUrl url;
        QString name;
        static Help web(const QUrl& u) { return {Kind::web, u, {}}; }
        static Help bundled(const QString& n) { return {Kind::bundled, {}, n}; }
    };

    // Where a bug is reported: a web form, a mail address, or the clipboard with a note shown after.
    struct Report {
        enum class Kind { web, mail, copy };
        Kind kind = Kind::web;
        QUrl url;
        QString address;
        QString note;
        static Report web(const QUrl& u) { return {Kind::web, u, {}, {}}; }
        static Report mail(const QString& a) { return {Kind::mail, {}, a, {}}; }
        static Report copy(const QString& n) { return {Kind::copy, {}, {}, n}; }
    };

    // A light and a dark colour, each 0xRRGGBB.
    struct ColorPair {
        quint32 light = 0;
        quint32 dark = 0;
        bool operator==(const ColorPair&) const = default;
    };

    // The release-notes window's colours; the defaults are the application's ink, sub and ground.
    struct Palette {
        ColorPair ink{0x1D2329, 0xE8EAED};
        ColorPair sub{0x5D6670, 0xA7AFB8};
        ColorPair ground{0xFFFFFF, 0x1F2226};
        bool operator==(const Palette&) const = default;
    };

    struct Config {
        QString appName;
        QString version;
        std::optional<Help> help;
        std::optional<Report> report;
        std::optional<QUrl> website;
        std::function<void()> checkForUpdates; // empty: no item
        std::function<void()> showSettings;    // empty: no item
        std::optional<Palette> palette;        // none: the default palette
    };

    // One shown line of the release notes.
    struct NoteLine {
        enum class Kind { lead, heading, item };
        Kind kind = Kind::lead;
        QString text;
        static NoteLine lead(const QString& t) { return {Kind::lead, t}; }
        static NoteLine heading(const QString& t) { return {Kind::heading, t}; }
        static NoteLine item(const QString& t) { return {Kind::item, t}; }
        bool operator==(const NoteLine&) const = default;
    };

    class HelpLinkPolicy;

    // The menus' texts go through this; the identity until the application sets it.
    static std::function<QString(const QString&)> localize;
    // Web pages and mail open through this: the desktop's default handler unless replaced. False:
    // nothing opened the address.
    static std::function<bool(const QUrl&)> openUrl;
    // The last "アップデートを確認…" item made.
    static QPointer<QAction> updateItem;

    // The text of `key`: the key itself in Japanese (the keys are the Japanese texts), else
    // `localize`. With an argument, it fills the text's "%@".
    static QString L(const QString& key);
    static QString L(const QString& key, const QString& argument);

    // The menus belong to `parent` (none: to the caller).
    static QMenu* appMenuItem(const Config& config, const QList<QAction*>& extraAfterSettings = {},
                              QWidget* parent = nullptr);
    static QMenu* helpMenuItem(const Config& config, const QList<QAction*>& extra = {}, QWidget* parent = nullptr);

    // The about box: the application's name and version beside its icon.
    static std::unique_ptr<QMessageBox> aboutBox(const QString& appName, const QString& version);

    // Opens `url` through `openUrl`; when nothing opens it, the user is shown the address to copy.
    static void openInBrowser(const QUrl& url);

    // A text as a menu shows it literally ("&" is no mnemonic).
    static QString menuText(const QString& text);

    // The help window, made on first use and kept; shown again in its state.
    static void openHelp(const Help& help, const QString& title = {});
    static QWidget* makeHelpWindow(const QUrl& url, const QString& title);
    // The help URL as the window loads it: web help carries the query item app=1.
    static QUrl helpUrl(const QUrl& url);

    // The bug report: the environment's three lines, the whole text, and the road it goes.
    static QString environmentText(const Config& config);
    static QString reportText(const Config& config);
    static void report(const Report& report, const Config& config);
    // The URL a web or mail report opens; none for a copy report or a mail address that forms none.
    static std::optional<QUrl> reportUrl(const Report& report, const Config& config);

    // The release notes of the application folder, and the window that shows them.
    static QList<NoteLine> parseReleaseNotes(const QString& text);
    static QList<NoteLine> loadReleaseNotes(const QString& resourcesFolder);
    static QList<NoteLine> loadReleaseNotes();
    static void showReleaseNotes(const Config& config);
    static QWidget* makeReleaseNotesWindow(const Config& config);

    // Where the bug report reads the system (the root folder in tests).
    static void setSystemRootForTesting(const QString& root);
};
