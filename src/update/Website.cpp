/*
 * Builds https addresses on the host name that the build passes in, and does not compile without
 * one.
 */
#include "update/Website.h"

#ifndef TAVREL_WEBSITE_HOST
#error "TAVREL_WEBSITE_HOST is set by the build"
#endif

namespace Website {

QString host()
{
    return QStringLiteral(TAVREL_WEBSITE_HOST);
}

QUrl url(const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host());
    url.setPath(path);
    return url;
}

} // namespace Website
