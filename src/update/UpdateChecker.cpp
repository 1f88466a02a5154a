#include "update/UpdateChecker.h"

#include "model/AppInfo.h"
#include "model/TestHooks.h"
#include "update/UpdateVersion.h"
#include "update/Website.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>

namespace {

constexpr int dayMs = 86400 * 1000;

bool usableTestUrl(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https")) &&
           !url.host().isEmpty();
}

} // namespace

UpdateChecker::UpdateChecker(QObject* parent)
    : QObject(parent), m_opener([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    m_daily.setInterval(dayMs);
    m_daily.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_daily, &QTimer::timeout, this, [this] { check(false); });
}

UpdateChecker& UpdateChecker::shared()
{
    static UpdateChecker* checker = new UpdateChecker();
    return *checker;
}

std::optional<UpdateChecker::Available> UpdateChecker::availableVersion() const
{
    if (m_state.kind != State::Kind::Available)
        return std::nullopt;
    return Available{m_state.version, m_state.url};
}

QUrl UpdateChecker::source()
{
    if (const std::optional<QString> test = TestHooks::gated(QStringLiteral("TAVREL_TEST_UPDATE_URL"))) {
        const QUrl url(*test, QUrl::StrictMode);
        if (usableTestUrl(url))
            return url;
    }
    return Website::url(QString::fromLatin1(Website::feedPath));
}

void UpdateChecker::setEnabled(bool enabled)
{
    ++m_generation;
    m_daily.stop();
    if (!enabled)
        return;
    m_daily.start();
    QTimer::singleShot(m_firstDelayMs, this, [this, generation = m_generation] {
        if (generation == m_generation && m_daily.isActive())
            check(false);
    });
}

void UpdateChecker::setIntervalsForTesting(int firstMs, int repeatMs)
{
    m_firstDelayMs = firstMs;
    m_daily.setInterval(repeatMs);
    m_daily.setTimerType(Qt::PreciseTimer);
}

// Whether the user asked or not, the check itself is the same; the offer it may lead to comes with
// the update window.
void UpdateChecker::check(bool userInitiated)
{
    Q_UNUSED(userInitiated);
    if (m_state.kind == State::Kind::Checking || !m_fetch)
        return;
    setState(State::checking());
    QPointer<UpdateChecker> self(this);
    m_fetch(source(), [self](const FeedResult& result) {
        QMetaObject::invokeMethod(
            qApp,
            [self, result] {
                if (self)
                    self->finish(result);
            },
            Qt::QueuedConnection);
    });
}

void UpdateChecker::finish(const FeedResult& result)
{
    if (const QString* message = std::get_if<QString>(&result)) {
        setState(State::failed(*message));
        return;
    }
    const Available& feed = std::get<Available>(result);
    if (UpdateVersion::isNewer(feed.version, AppInfo::version()))
        setState(State::available(feed.version, feed.url));
    else
        setState(State::upToDate(QDateTime::currentDateTime()));
}

void UpdateChecker::openPage()
{
    const std::optional<Available> available = availableVersion();
    const QUrl page = available && available->url.isValid() ? available->url
                                                            : Website::url(QString::fromLatin1(Website::productPath));
    if (m_opener)
        m_opener(page);
}

void UpdateChecker::setState(const State& state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}
