/*
 * Keeps the state of the version check and moves it along: check() enters Checking, asks the fetch
 * function for the feed, and turns the answer into an outcome that finish() applies on the main
 * thread. The built-in fetch reads a test file from disk or asks the network, and both ways decode
 * the body alike. The delayed first check, the repeat timer and the user's request share check(),
 * so two checks do not overlap. A failure travels as the text half of FeedResult, already worded
 * for the user.
 */
#include "update/UpdateChecker.h"

#include "model/AppInfo.h"
#include "model/L.h"
#include "model/TestHooks.h"
#include "platform/SystemLog.h"
#include "update/FeedJson.h"
#include "update/UpdateUrls.h"
#include "update/UpdateVersion.h"
#include "update/Website.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QPointer>

namespace {

// A file address needs a path, a web address needs a host, and another scheme such as ftp is
// refused.
bool usableTestUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    if (url.isLocalFile())
        return !url.toLocalFile().isEmpty();
    return (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https")) && !url.host().isEmpty();
}

QString unreadable()
{
    return L(QStringLiteral("バージョンの情報を読めません"));
}

// The technical description goes to the log; the user gets a general sentence. A test file that
// cannot be opened is reported the same way.
UpdateChecker::FeedResult transportFailure(const QString& description)
{
    SystemLog::write(QStringLiteral("Tavrel: 版の確認の接続に失敗: ") + description);
    return L(QStringLiteral("接続できませんでした"));
}

UpdateChecker::FeedResult fromBody(const QByteArray& body)
{
    if (body.isEmpty())
        return unreadable();
    if (const std::optional<UpdateChecker::Available> feed = UpdateChecker::decodeFeed(body))
        return *feed;
    return unreadable();
}

UpdateChecker::FeedResult readFile(const QUrl& url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return transportFailure(file.errorString());
    // Reading one byte past the cap bounds the memory used, yet a file over the cap still comes
    // out longer than one that just fits.
    return fromBody(file.read(UpdateNetwork::feedSizeCap + 1));
}

} // namespace

UpdateChecker::UpdateChecker(QObject* parent) : UpdateChecker(Services{}, parent) {}

// Fills in what the caller left empty. Nothing is started here: the timer waits for setEnabled().
UpdateChecker::UpdateChecker(Services services, QObject* parent)
    : QObject(parent), m_fetch(std::move(services.fetch)), m_opener(std::move(services.opener)),
      m_firstDelayMs(services.firstDelayMs), m_clock(std::move(services.clock))
{
    // The network settings are copied into the lambda because `services` ends with the
    // constructor.
    if (!m_fetch)
        m_fetch = [network = services.network](const QUrl& feed, std::function<void(const FeedResult&)> done) {
            fetchFeed(network, feed, std::move(done));
        };
    if (!m_opener)
        m_opener = [](const QUrl& url) { UpdateUrls::open(url); };
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
    m_daily.setInterval(services.repeatMs);
    // A day may come a little late; a shorter repeat is kept exactly.
    m_daily.setTimerType(services.repeatMs >= 86400 * 1000 ? Qt::VeryCoarseTimer : Qt::PreciseTimer);
    connect(&m_daily, &QTimer::timeout, this, [this] { check(false); });
}

UpdateChecker& UpdateChecker::shared()
{
    // Created at the first call and not deleted, so no destructor of it runs during static
    // teardown, when the application object may be gone.
    static UpdateChecker* checker = new UpdateChecker();
    return *checker;
}

std::optional<UpdateChecker::Available> UpdateChecker::availableVersion() const
{
    // While a new check runs the state is Checking, so a version found earlier is not reported
    // until that check ends.
    if (m_state.kind != State::Kind::Available)
        return std::nullopt;
    return Available{m_state.version, m_state.url};
}

std::optional<QUrl> UpdateChecker::testSource()
{
    const std::optional<QString> test = TestHooks::gated(QStringLiteral("TAVREL_TEST_UPDATE_URL"));
    if (!test)
        return std::nullopt;
    const QUrl url(*test, QUrl::StrictMode);
    return usableTestUrl(url) ? std::optional<QUrl>(url) : std::nullopt;
}

QUrl UpdateChecker::source()
{
    return testSource().value_or(Website::url(QString::fromLatin1(Website::feedPath)));
}

// A test run never asks the website by itself: in the test mode only a test feed is checked.
bool UpdateChecker::checksByItself()
{
    return !UpdateUrls::testMode() || testSource().has_value();
}

QUrl UpdateChecker::pageURL()
{
    return Website::url(QString::fromLatin1(Website::productPath));
}

std::optional<UpdateChecker::Available> UpdateChecker::decodeFeed(const QByteArray& body)
{
    const std::optional<QJsonObject> read = FeedJson::object(body);
    if (!read)
        return std::nullopt;
    const QJsonObject& object = *read;
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue url = object.value(QStringLiteral("url"));
    // A wrong type rejects the whole feed: with "url" set to 5 there is no result, while a feed
    // without "url" is accepted and gets the download page.
    if (!version.isString() || !(url.isString() || url.isNull() || url.isUndefined()))
        return std::nullopt;
    const QUrl page(url.toString(), QUrl::StrictMode);
    const bool pageUsable = !url.toString().isEmpty() && page.isValid() && UpdateUrls::usable(page);
    return Available{version.toString(), pageUsable ? page : pageURL()};
}

void UpdateChecker::fetchFeed(const UpdateNetwork::Config& network, const QUrl& feed,
                              std::function<void(const FeedResult&)> done)
{
    if (feed.isLocalFile()) {
        // The file is read at once on the calling thread, but the answer is queued, so `done` does
        // not run inside this call.
        const FeedResult result = readFile(feed);
        QMetaObject::invokeMethod(
            qApp, [done = std::move(done), result] { done(result); }, Qt::QueuedConnection);
        return;
    }
    UpdateNetwork::get(network, feed, [done = std::move(done)](const UpdateNetwork::Answer& answer) {
        if (answer.error)
            return done(transportFailure(*answer.error));
        if (answer.status != 200)
            return done(L(QStringLiteral("応答 %@"), QString::number(answer.status)));
        done(fromBody(answer.body));
    });
}

void UpdateChecker::setEnabled(bool enabled)
{
    // Counting up at every call drops outdated first checks. Switched on, off and on again within
    // the first delay, the first shot carries 1 while the counter stands at 3, so only the last
    // shot checks.
    ++m_generation;
    m_daily.stop();
    if (!enabled || !checksByItself())
        return;
    // The repeat counts from switching on, not from the first check.
    m_daily.start();
    QTimer::singleShot(m_firstDelayMs, this, [this, generation = m_generation] {
        if (generation == m_generation && m_daily.isActive())
            check(false);
    });
}

void UpdateChecker::check(bool userInitiated)
{
    // A request during a running check is dropped; the running one keeps its own `userInitiated`.
    if (m_state.kind == State::Kind::Checking || !m_fetch)
        return;
    // Set before the fetch, so a slot on stateChanged that calls check() again returns at the test
    // above.
    setState(State::checking());
    // The checker may be gone when the answer comes. The callback therefore holds a guarded
    // pointer and a copy of the clock, and touches no member on the answering thread.
    QPointer<UpdateChecker> self(this);
    m_fetch(source(), [self, userInitiated, clock = m_clock](const FeedResult& result) {
        // Decided where the answer arrives; only the outcome goes to the main thread.
        State outcome;
        if (const QString* message = std::get_if<QString>(&result))
            outcome = State::failed(*message);
        else if (const Available& feed = std::get<Available>(result);
                 UpdateVersion::isNewer(feed.version, AppInfo::version()))
            outcome = State::available(feed.version, feed.url);
        else
            outcome = State::upToDate(clock());
        QMetaObject::invokeMethod(
            qApp,
            [self, outcome, userInitiated] {
                if (self)
                    self->finish(outcome, userInitiated);
            },
            Qt::QueuedConnection);
    });
}

void UpdateChecker::finish(const State& outcome, bool userInitiated)
{
    setState(outcome);
    if (outcome.kind == State::Kind::Failed)
        SystemLog::write(QStringLiteral("Tavrel: 新しい版を確かめられませんでした: ") + outcome.message);
    if (onChange)
        onChange();
    // A user's check neither makes the offer nor uses it up. A failed automatic check leaves it
    // open for the next one, while an up-to-date answer spends it without an offer.
    if (userInitiated || m_offeredThisLaunch)
        return;
    if (outcome.kind != State::Kind::UpToDate && outcome.kind != State::Kind::Available)
        return;
    m_offeredThisLaunch = true;
    if (outcome.kind != State::Kind::Available)
        return;
    Q_EMIT offerFound(outcome.version, outcome.url);
}

void UpdateChecker::openPage()
{
    const std::optional<Available> available = availableVersion();
    const QUrl page = available && available->url.isValid() ? available->url : pageURL();
    if (m_opener)
        m_opener(page);
}

void UpdateChecker::setState(const State& state)
{
    // The whole state is compared, so a changed time or message alone also counts as a change.
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}
