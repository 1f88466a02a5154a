#pragma once

#include "update/UpdateNetwork.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The update feed of an offered version: its file, and how it is fetched from the website or, for
// tests, from disk.
namespace UpdateFeed {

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

// The feed file: "version" (text) is required; "url", "zip" and "notes" are texts resolved
// against `base`, null or empty meaning absent. A value of the wrong type makes it unreadable.
std::optional<Feed> decode(const QByteArray& body, const QUrl& base);

// Calls back on the main thread with the feed, or none; `missing` says that it is not published
// (404, 410, or a test file that does not exist).
using Fetched = std::function<void(const std::optional<Feed>& feed, bool missing)>;
void fetch(const UpdateNetwork::Config& network, const Source& source, Fetched completion);

} // namespace UpdateFeed
