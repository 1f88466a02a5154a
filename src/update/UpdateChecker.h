#pragma once

#include "update/UpdateNetwork.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

// The daily check for a newer version: 10 seconds after it is switched on, then every 24 hours,
// and when the user asks; in the test mode it checks by itself only a test feed, never the website.
// One shared instance on the main thread; the shell switches it on and off, the status menu and the
// settings read its state. The first automatic check of a launch that
// gets an answer may hand a newer version to the update offer (`offerFound`); no later one does.
class UpdateChecker : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

public:
    struct State {
        enum class Kind { Idle, Checking, UpToDate, Available, Failed };
        Kind kind = Kind::Idle;
        QDateTime checkedAt; // UpToDate
        QString version;     // Available
        QUrl url;            // Available: the new version's page
        QString message;     // Failed

        static State idle() { return {}; }
        static State checking() { return {Kind::Checking, {}, {}, {}, {}}; }
        static State upToDate(const QDateTime& at) { return {Kind::UpToDate, at, {}, {}, {}}; }
        static State available(const QString& v, const QUrl& u) { return {Kind::Available, {}, v, u, {}}; }
        static State failed(const QString& m) { return {Kind::Failed, {}, {}, {}, m}; }
        bool operator==(const State&) const = default;
    };

    struct Available {
        QString version;
        QUrl url;
        bool operator==(const Available&) const = default;
    };

    // What the feed said: the newest version and its page, or why it could not be read.
    using FeedResult = std::variant<Available, QString>;
    // Fetches the feed at the address and calls back once, from any thread. The failure texts are
    // the user's.
    using Fetch = std::function<void(const QUrl& feed, std::function<void(const FeedResult&)> done)>;
    using UrlOpener = std::function<void(const QUrl&)>;

    // What the checker works with; an empty one is the system's own.
    struct Services {
        Fetch fetch;      // empty: fetchFeed on `network`
        UrlOpener opener; // empty: the default browser
        UpdateNetwork::Config network;
        int firstDelayMs = 10 * 1000;     // from switching on to the first check
        int repeatMs = 24 * 3600 * 1000;  // between the checks after it
        std::function<QDateTime()> clock; // empty: the local time now
    };

    explicit UpdateChecker(QObject* parent = nullptr);
    explicit UpdateChecker(Services services, QObject* parent = nullptr);
    // The application's checker, with the system's own services.
    static UpdateChecker& shared();

    State state() const { return m_state; }
    std::optional<Available> availableVersion() const;
    // The feed: a test address (http, https or a file) in the test mode, else the website's.
    static QUrl source();
    // The test feed of the test mode, when its switch names a usable one.
    static std::optional<QUrl> testSource();
    // Whether the daily check may run: outside the test mode always, in it only with a test feed.
    static bool checksByItself();
    static QUrl pageURL(); // the download page

    // The feed as this check reads it: "version" (text) and the optional "url", taken as written;
    // a page that is absent, empty or may not be opened is the download page.
    static std::optional<Available> decodeFeed(const QByteArray& body);
    // The real fetch: the network for http(s), the disk for a test file.
    static void fetchFeed(const UpdateNetwork::Config& network, const QUrl& feed,
                          std::function<void(const FeedResult&)> done);

    void setEnabled(bool enabled);
    void check(bool userInitiated);
    void openPage();

    // Called after every finished check.
    std::function<void()> onChange;
    bool offeredThisLaunch() const { return m_offeredThisLaunch; }

    // Tests answer for the network.
    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }
    // The default browser unless replaced.
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

Q_SIGNALS:
    void stateChanged();
    // The launch's offer: a newer version the first answering automatic check found.
    void offerFound(const QString& version, const QUrl& url);

private:
    void setState(const State& state);
    void finish(const State& outcome, bool userInitiated);

    bool m_offeredThisLaunch = false;
    State m_state;
    Fetch m_fetch;
    UrlOpener m_opener;
    QTimer m_daily;
    int m_firstDelayMs;
    std::function<QDateTime()> m_clock;
    // Each setEnabled() call starts a new generation; a first check of an older one is dropped.
    quint64 m_generation = 0;
};
