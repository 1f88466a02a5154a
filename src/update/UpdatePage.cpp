#include "update/UpdatePage.h"

#include "update/Website.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <limits>

namespace UpdatePage {

std::optional<QUrl> fallbackURL(const std::optional<UpdateFeed::Source>& source)
{
    if (!source)
        return std::nullopt;
    return source->feed.resolved(QUrl(QStringLiteral(".")));
}

void open(const UpdateUrls::Opener& open, const std::optional<QUrl>& url)
{
    if (!url || url->isEmpty())
        return;
    // An address that is not https never reaches the desktop's opener: the website's page does.
    if (!UpdateUrls::usable(*url))
        return open(Website::url(QString::fromLatin1(Website::productPath)));
    if (!url->isLocalFile())
        return open(*url);
    // No file manager here selects an item on request: the archive's folder opens.
    const std::optional<QUrl> zip = newestZip(*url);
    open(zip ? QUrl::fromLocalFile(QFileInfo(zip->toLocalFile()).absolutePath()) : *url);
}

std::optional<QUrl> newestZip(const QUrl& folder)
{
    const QDir dir(folder.toLocalFile());
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::optional<QFileInfo> newest;
    qint64 newestStamp = std::numeric_limits<qint64>::min();
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() != QStringLiteral("zip"))
            continue;
        // Without a date an entry counts as the distant past; the first listed wins a tie.
        const QDateTime modified = entry.lastModified();
        const qint64 stamp = modified.isValid() ? modified.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        if (newest && stamp <= newestStamp)
            continue;
        newest = entry;
        newestStamp = stamp;
    }
    if (!newest)
        return std::nullopt;
    return QUrl::fromLocalFile(newest->absoluteFilePath());
}

} // namespace UpdatePage
