/*
 * Gets the feed of an offered version and turns it into a Feed. fetch() settles the address, then
 * asks the network or reads a local file on a pool thread; both ways pass the body through
 * decode() and end in the completion. A failed connection, a refused address and a malformed body
 * give no feed, and `missing` sets apart the feed that is not published.
 */
#include "update/UpdateFeed.h"

#include "platform/SystemLog.h"
#include "update/FeedJson.h"
#include "update/UpdateUrls.h"
#include "update/Website.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QThreadPool>

namespace {

using UpdateFeed::Feed;

// The default value means that there is no feed although it may well be published, as for a file
// that cannot be opened.
struct Outcome {
    std::optional<Feed> feed;
    bool missing = false;
};

// One optional address of the feed file: absent, an address, or a value of the wrong type.
std::optional<std::optional<QUrl>> address(const QJsonObject& object, const QString& key, const QUrl& base)
{
    // The result has two layers. An outer nullopt is a value of the wrong type, on which decode()
    // gives up; an inner one is an absent address. With the base path /a/version.json, "b.zip"
    // becomes /a/b.zip, "" is absent and 5 is an error.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QUrl>();
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    const QUrl reference(text, QUrl::StrictMode);
    if (text.isEmpty() || !reference.isValid())
        return std::optional<QUrl>();
    return std::optional<QUrl>(base.resolved(reference));
}

void deliver(UpdateFeed::Fetched completion, Outcome outcome)
{
    QMetaObject::invokeMethod(
        qApp, [completion = std::move(completion), outcome] { completion(outcome.feed, outcome.missing); },
        Qt::QueuedConnection);
}

Outcome readTestFile(const QUrl& url)
{
    const QString path = url.toLocalFile();
    // Asked before opening, so that a file which exists but cannot be read is not reported as
    // missing.
    if (!QFileInfo::exists(path))
        return {std::nullopt, true};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray body = file.read(UpdateNetwork::feedSizeCap + 1);
    if (body.isEmpty())
        return {};
    std::optional<Feed> feed = UpdateFeed::decode(body, url);
    if (!feed)
        SystemLog::write(QStringLiteral("UpdatePrompt: version.json の形が正しくありません: ") + path);
    return {feed, false};
}

void readNetwork(const UpdateNetwork::Config& network, const QUrl& url, UpdateFeed::Fetched completion)
{
    UpdateNetwork::get(network, url, [url, completion = std::move(completion)](const UpdateNetwork::Answer& answer) {
        if (answer.error) {
            SystemLog::write(QStringLiteral("UpdatePrompt: 接続できませんでした: ") + *answer.error);
            return completion(std::nullopt, false);
        }
        if (answer.status != 200) {
            SystemLog::write(QStringLiteral("UpdatePrompt: 応答 ") + QString::number(answer.status));
            return completion(std::nullopt, answer.status == 404 || answer.status == 410);
        }
        completion(UpdateFeed::decode(answer.body, url), false);
    });
}

} // namespace

namespace UpdateFeed {

std::optional<Feed> decode(const QByteArray& body, const QUrl& base)
{
    const std::optional<QJsonObject> read = FeedJson::object(body);
    if (!read)
        return std::nullopt;
    const QJsonObject& object = *read;
    const QJsonValue version = object.value(QStringLiteral("version"));
    if (!version.isString())
        return std::nullopt;
    const auto page = address(object, QStringLiteral("url"), base);
    const auto zip = address(object, QStringLiteral("zip"), base);
    const auto notes = address(object, QStringLiteral("notes"), base);
    if (!page || !zip || !notes)
        return std::nullopt;
    // An address that may not be used becomes an empty one. For the archive and the notes that
    // equals absent; a page that was given but refused is replaced below, while one that was not
    // given stays empty.
    const auto checked = [](const std::optional<QUrl>& url) { return url && UpdateUrls::usable(*url) ? *url : QUrl(); };
    Feed feed{version.toString(), checked(*page), checked(*zip), checked(*notes)};
    // A page that may not be opened gives way to the website's.
    if (*page && feed.page.isEmpty())
        feed.page = Website::url(QString::fromLatin1(Website::productPath));
    return feed;
}

void fetch(const UpdateNetwork::Config& network, const Source& source, Fetched completion)
{
    QUrl url = source.feed;
    const QString test = qEnvironmentVariable("UPDATE_PROMPT_TEST_FEED");
    // An empty or invalid test value leaves the caller's address in force.
    if (const QUrl testURL(test, QUrl::StrictMode); !test.isEmpty() && testURL.isValid())
        url = testURL;
    if (!url.isLocalFile())
        return readNetwork(network, url, std::move(completion));
    if (!UpdateUrls::usable(url))
        return deliver(std::move(completion), {});
    // The disk is read off the main thread. The lambda is mutable because it moves the completion
    // on to deliver().
    QThreadPool::globalInstance()->start(
        [url, completion = std::move(completion)]() mutable { deliver(std::move(completion), readTestFile(url)); });
}

} // namespace UpdateFeed
