#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// One plain GET on a fresh network session: no cache, no cookies, a time-out of no progress,
// redirects only to addresses the update code may use, and a cap on the body's size.
namespace UpdateNetwork {

struct Answer {
    std::optional<QString> error; // the transport failed: its description
    int status = 0;               // the HTTP status when there was an answer
    QByteArray body;
};

// What a request works with: the system's values unless a test hands in its own.
struct Config {
    std::optional<int> timeoutMs;   // none: the time-out the request asks for
    QList<QSslCertificate> trusted; // trusted besides the system's certificates
};

inline constexpr int defaultTimeoutSeconds = 15;
inline constexpr qint64 feedSizeCap = 1 << 20;

// A session as every update request uses it; one session serves one request.
std::unique_ptr<QNetworkAccessManager> ephemeralSession(const Config& config,
                                                        int timeoutSeconds = defaultTimeoutSeconds);

// A request without cache or cookies, trusting the configuration's certificates too.
QNetworkRequest request(const Config& config, const QUrl& url);
// Follows a redirect only to an address that may be used; else aborts the reply and says why.
void guardRedirects(QNetworkReply* reply, std::shared_ptr<QString> refusal);
// The transport failed (a refused connection, a time-out), as opposed to an answer that is an error.
bool transportFailed(const QNetworkReply& reply);

// Calls `done` once, on the main thread, after the event loop ran again.
void get(const Config& config, const QUrl& url, std::function<void(const Answer&)> done, qint64 sizeCap = feedSizeCap);

} // namespace UpdateNetwork
