#pragma once

#include <QUrl>

#include <functional>

// Which addresses the update code may use. An address from a feed or the network is used only
// when it is https; the test switches also allow http to this machine and local files.
namespace UpdateUrls {

// TAVREL_TEST_NO_ADMIN (or a self-test) is on, or UPDATE_PROMPT_TEST_FEED is set.
bool testMode();
bool isLoopbackHost(const QString& host);
bool usable(const QUrl& url);

// What opens an address; the system's is `open`, tests hand in their own.
using Opener = std::function<void(const QUrl&)>;
// Opens an address in the desktop's default handler.
void open(const QUrl& url);

} // namespace UpdateUrls
