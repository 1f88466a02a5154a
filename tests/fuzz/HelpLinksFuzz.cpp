// The help window's decisions on the addresses that pages lead to. The first byte chooses the
// help's home (bits 1-2: the website's help folder, a page in it, a local file, or the input's first
// line) and how the navigation came about (bit 0: a link click or anything else); the rest is the
// address, taken as written and as a link of the home page. Whatever it is, the help window loads
// only the help, the browser gets only web and mail addresses (or the help's home) and never the
// in-application marker, and a click on a web or mail address always goes somewhere.
#include "FuzzSupport.h"

#include "menus/HelpLinkPolicy.h"
#include "update/Website.h"

namespace {

using Policy = StandardMenus::HelpLinkPolicy;

QUrl homeOf(uint8_t choice, QByteArray& input)
{
    switch ((choice >> 1) & 3) {
    case 0:
        return QUrl(Website::url(QStringLiteral("/apps/tavrel/help/")).toString() + QStringLiteral("?app=1"));
    case 1:
        return QUrl(Website::url(QStringLiteral("/apps/tavrel/help/start.html")).toString() +
                    QStringLiteral("?lang=ja&app=1#top"));
    case 2:
        return QUrl::fromLocalFile(QStringLiteral("/nonexistent/help/index.html"));
    default:
        break;
    }
    const qsizetype end = input.indexOf('\n');
    const QUrl home(QString::fromUtf8(end < 0 ? input : input.left(end)));
    input = end < 0 ? QByteArray() : input.mid(end + 1);
    return home;
}

bool browserScheme(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

bool hasMarker(const QUrl& url)
{
    if (!url.hasQuery())
        return false;
    for (const QString& item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        if (QUrl::fromPercentEncoding(item.section(QLatin1Char('='), 0, 0).toUtf8()) == QStringLiteral("app"))
            return true;
    }
    return false;
}

void checkForBrowser(const QUrl& url)
{
    const QUrl out = Policy::forBrowser(url);
    FuzzSupport::require(!hasMarker(out), "the browser never gets the marker");
    FuzzSupport::require(Policy::forBrowser(out) == out, "the marker goes at once");
    FuzzSupport::require(out.scheme() == url.scheme() && out.host() == url.host() && out.path() == url.path() &&
                             out.fragment() == url.fragment(),
                         "only the query changes on the way to the browser");
}

void checkDecision(const Policy& policy, const QUrl& url, Policy::Navigation navigation)
{
    const Policy::Decision decision = policy.decide(url, navigation);
    FuzzSupport::require(!(decision.allow && decision.openInBrowser), "a page is loaded or sent away, not both");
    if (decision.openInBrowser) {
        FuzzSupport::require(!hasMarker(*decision.openInBrowser), "the browser never gets the marker");
        FuzzSupport::require(browserScheme(*decision.openInBrowser) ||
                                 *decision.openInBrowser == Policy::forBrowser(policy.home()),
                             "the browser gets only web and mail addresses, or the help's own home");
    }
    if (decision.allow && !policy.home().isLocalFile() && url.scheme() != QStringLiteral("about"))
        FuzzSupport::require(url.scheme() == policy.home().scheme() && url.host() == policy.home().host(),
                             "the help window loads the help's own site only");
    if (navigation == Policy::Navigation::linkClicked && !url.isEmpty() && browserScheme(url))
        FuzzSupport::require(decision.allow || decision.openInBrowser,
                             "a click on a web or mail address goes somewhere");
    if (navigation == Policy::Navigation::other && url.scheme() != QLatin1String(Policy::openInBrowserScheme))
        FuzzSupport::require(!decision.openInBrowser, "only a click opens the browser");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    if (size == 0)
        return 0;
    QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    const Policy policy(homeOf(data[0], input));
    const auto navigation = (data[0] & 1) != 0 ? Policy::Navigation::linkClicked : Policy::Navigation::other;
    const QUrl written(QString::fromUtf8(input));
    for (const QUrl& url : {written, policy.home().resolved(written)}) {
        checkDecision(policy, url, navigation);
        checkForBrowser(url);
    }
    checkForBrowser(policy.home());
    return 0;
}
