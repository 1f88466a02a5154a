/*
 * Decides which addresses may be opened or fetched from, with looser rules in test mode, and hands
 * an address to the desktop.
 */
#include "update/UpdateUrls.h"

#include "model/TestHooks.h"

#include <QDesktopServices>
#include <QHostAddress>

namespace UpdateUrls {

bool testMode()
{
    return TestHooks::noAdmin() || !qEnvironmentVariable("UPDATE_PROMPT_TEST_FEED").isEmpty();
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Parses a written-out IP address only; another host name gives a null address and is refused
    // without a name lookup.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool usable(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QStringLiteral("https"))
        return !url.host().isEmpty();
    if (!testMode())
        return false;
    if (scheme == QStringLiteral("http"))
        return isLoopbackHost(url.host());
    return url.isLocalFile();
}

void open(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

} // namespace UpdateUrls
