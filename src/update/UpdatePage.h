#pragma once

#include "update/UpdateFeed.h"
#include "update/UpdateUrls.h"

#include <QUrl>

#include <optional>

// The page the update road shows: a version's web page, the folder of a test feed, or the
// website's when an address may not be opened.
namespace UpdatePage {

// The folder of the feed file: the page to show when the feed cannot be read.
std::optional<QUrl> fallbackURL(const std::optional<UpdateFeed::Source>& source);
// A web page in the browser; a local folder (a test feed's) in the file manager. Through `open`.
void open(const UpdateUrls::Opener& open, const std::optional<QUrl>& url);
// The archive ("*.zip") of the folder modified last; none when it has none or cannot be read.
std::optional<QUrl> newestZip(const QUrl& folder);

} // namespace UpdatePage
