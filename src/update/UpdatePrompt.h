#pragma once

#include "platform/UserDefaults.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class UpdateModel;

// What the whole update road shares: the comparison of versions, the update feed and how it is
// fetched, the rules of the automatic offer, the manual check, the user's choices in the user
// defaults, the text lookup of the update code, and its part in every launch.
class UpdatePrompt {
public:
    // Where a feed comes from; the application only uses files on its website (or a test's).
    struct Source {
        QUrl feed;
        static Source remote(const QUrl& url) { return {url}; }
        bool operator==(const Source&) const = default;
    };

    // What is known of an offered version; an empty address is absent.
    struct Feed {
        QString version;
        QUrl page;
        QUrl zip;
        QUrl notes;
        bool operator==(const Feed&) const = default;
    };

    struct Tint {
        quint32 light = 0;
        quint32 dark = 0;
    };
    static std::optional<Tint> tint; // the update window's accent; nothing here sets it

    // The texts of the update code fall back to this; the identity until the application sets it.
    static std::function<QString(const QString&)> localize;

    // "1.10" is newer than "1.9", "1.2.0" is not newer than "1.2"; a piece that is not a plain
    // signed whole number reads 0 ("1.3a" is 1.0). Any thread.
    static bool isNewer(const QString& a, const QString& than);

    // The feed file: "version" (text) is required; "url", "zip" and "notes" are texts resolved
    // against `base`, null or empty meaning absent. A value of the wrong type makes it unreadable.
    static std::optional<Feed> decodeFeed(const QByteArray& body, const QUrl& base);

    // Calls back on the main thread with the feed, or none; `missing` says that it is not
    // published (404, 410, or a test file that does not exist).
    using Fetched = std::function<void(const std::optional<Feed>& feed, bool missing)>;
    static void fetchChecked(const Source& source, Fetched completion);
    static void fetch(const Source& source, std::function<void(const std::optional<Feed>&)> completion);

    // The automatic offer of a version the daily check found; false when it is dropped at once.
    static bool offer(const QString& appName, const QString& currentVersion, const QString& latest, const QUrl& url);
    // The manual check; it always ends in the update window.
    static void checkNow(const QString& appName, const QString& currentVersion, const Source& source);

    static void skip(const QString& version);
    static bool isSkipped(const QString& version);
    static bool autoInstall();
    static void setAutoInstall(bool on);
    // The folder of the feed file: the page to show when the feed cannot be read.
    static std::optional<QUrl> fallbackURL(const std::optional<Source>& source);
    // A web page in the browser; a local folder (a test feed's) in the file manager.
    static void openPage(const std::optional<QUrl>& url);
    // The archive ("*.zip") of the folder modified last; none when it has none or cannot be read.
    static std::optional<QUrl> newestZip(const QUrl& folder);

    // Any thread: the "UpdatePrompt" table of a language other than Japanese, else `localize`.
    static QString L(const QString& key);
    static QString format(const QString& format, const QStringList& args);
    // Two sentences: with a space, or none after a closing "。．！？".
    static QString join(const QString& a, const QString& b);

    // A Boolean, absent = false: install a found update by itself. The settings write it.
    static constexpr const char* autoInstallKey = UserDefaults::Key::autoInstall;

    // The first step of every launch; true when the launch must stop (the application folder is
    // being renamed and the application quits).
    static bool beginLaunch();
    // Records the launched version and, when it grew, says 0.8 seconds later that the update is done.
    static void noteLaunchedVersion();
    static void showCompleted(const QString& version);
    // Forgets the skipped version and the automatic installation (not the launched version).
    static void clearRecords();
    // UPDATE_PROMPT_SNAPSHOT is set and not empty.
    static bool isSnapshotting();
    // Renders the update window of the model (which it takes) to the PNG file that
    // UPDATE_PROMPT_SNAPSHOT names, in the phase of UPDATE_PROMPT_SNAPSHOT_PHASE and the
    // appearance of UPDATE_PROMPT_APPEARANCE, then asks the application to quit.
    static void snapshot(UpdateModel* model);
    static constexpr int snapshotDelayMs = 800;
};
