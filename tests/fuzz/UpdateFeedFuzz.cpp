// The version feed as the website (or a test's file) serves it, read by the daily check and by the
// update offer. The first byte chooses the mode: an even one is the normal mode, where every address
// taken from a feed is https with a host; an odd one is the test mode, whose feed lies on this
// machine. The rest is the file.
#include "FuzzSupport.h"

#include "model/TestHooks.h"
#include "update/UpdateChecker.h"
#include "update/UpdateFeed.h"
#include "update/UpdateUrls.h"
#include "update/UpdateVersion.h"
#include "update/Website.h"

namespace {

bool web(const QUrl& url)
{
    return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

void checkVersion(const QString& version)
{
    const QString running = QStringLiteral("1.22");
    FuzzSupport::require(!UpdateVersion::isNewer(version, version), "no version is newer than itself");
    FuzzSupport::require(!(UpdateVersion::isNewer(version, running) && UpdateVersion::isNewer(running, version)),
                         "of two versions at most one is newer");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    if (size == 0)
        return 0;
    const bool testMode = (data[0] & 1) != 0;
    TestHooks::setEnvForTesting(testMode ? Environment{{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")}}
                                         : Environment{});
    const QUrl base = !testMode       ? Website::url(QString::fromLatin1(Website::feedPath))
                      : (data[0] & 2) ? QUrl(QStringLiteral("http://127.0.0.1:8080/apps/tavrel/version.json"))
                                      : QUrl::fromLocalFile(QStringLiteral("/nonexistent/feed/version.json"));
    const QByteArray body = FuzzSupport::bytes(data + 1, size - 1);
    const auto usable = [testMode](const QUrl& url) {
        return url.isEmpty() || (testMode ? UpdateUrls::usable(url) : web(url));
    };

    const std::optional<UpdateChecker::Available> daily = UpdateChecker::decodeFeed(body);
    if (daily) {
        checkVersion(daily->version);
        FuzzSupport::require(!daily->url.isEmpty() && usable(daily->url), "the daily check's page may be opened");
    }
    const std::optional<UpdateFeed::Feed> feed = UpdateFeed::decode(body, base);
    if (feed) {
        checkVersion(feed->version);
        FuzzSupport::require(usable(feed->page) && usable(feed->zip) && usable(feed->notes),
                             "every address of the feed may be used");
        FuzzSupport::require(daily && daily->version == feed->version, "what the offer reads the daily check reads");
    }
    return 0;
}
