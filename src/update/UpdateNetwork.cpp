/*
 * Fetches one web address into memory and reports either a transport error or an HTTP status with
 * the body. The session leaves every redirect for approval, so a reply from it needs the redirect
 * guard connected before the event loop runs again. The guard and the size check share one refusal
 * string with the finishing handler: they fill it and abort, and the handler turns it into the
 * answer's error. The session and its reply live until that handler schedules their deletion.
 */
#include "update/UpdateNetwork.h"

#include "update/UpdateUrls.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {

constexpr int maxRedirects = 10;

void post(std::function<void(const UpdateNetwork::Answer&)> done, UpdateNetwork::Answer answer)
{
    // Queued even when already on the main thread, so a refused address is reported only after the
    // caller has returned.
    QMetaObject::invokeMethod(
        qApp, [done = std::move(done), answer = std::move(answer)] { done(answer); }, Qt::QueuedConnection);
}

} // namespace

namespace UpdateNetwork {

QNetworkRequest request(const Config& config, const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setMaximumRedirectsAllowed(maxRedirects);
    if (!config.trusted.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // Added to the default configuration's list, so the system's certificates keep counting.
        ssl.addCaCertificates(config.trusted);
        request.setSslConfiguration(ssl);
    }
    return request;
}

void guardRedirects(QNetworkReply* reply, std::shared_ptr<QString> refusal)
{
    // The text has to be set before the abort, which can emit finished at once and so run the
    // handler that reads it.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, refusal](const QUrl& to) {
        if (UpdateUrls::usable(to) && !to.isLocalFile()) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        *refusal = QStringLiteral("このアドレスへの転送には従いません: ") + to.toDisplayString();
        reply->abort();
    });
}

bool transportFailed(const QNetworkReply& reply)
{
    // Connection and proxy failures (a time-out among them) count even after the status line.
    return reply.error() != QNetworkReply::NoError && reply.error() < QNetworkReply::ContentAccessDenied;
}

std::unique_ptr<QNetworkAccessManager> ephemeralSession(const Config& config, int timeoutSeconds)
{
    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    // The configured value is in milliseconds and wins over the argument in seconds; the default
    // 15 becomes 15000.
    manager->setTransferTimeout(config.timeoutMs.value_or(timeoutSeconds * 1000));
    manager->setAutoDeleteReplies(false);
    return manager;
}

void get(const Config& config, const QUrl& url, std::function<void(const Answer&)> done, qint64 sizeCap)
{
    if (!UpdateUrls::usable(url) || url.isLocalFile()) {
        post(std::move(done), {QStringLiteral("このアドレスには接続しません: ") + url.toDisplayString(), 0, {}});
        return;
    }
    QNetworkAccessManager* manager = ephemeralSession(config).release();
    QNetworkReply* reply = manager->get(request(config, url));
    auto refusal = std::make_shared<QString>();
    guardRedirects(reply, refusal);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, refusal, sizeCap](qint64 received, qint64) {
                         // Exactly the cap is still allowed. A finished reply is left to the size
                         // check in the finishing handler.
                         if (received <= sizeCap || reply->isFinished())
                             return;
                         *refusal = QStringLiteral("応答が大きすぎます");
                         reply->abort();
                     });
    QObject::connect(reply, &QNetworkReply::finished, manager,
                     [manager, reply, refusal, sizeCap, done = std::move(done)] {
                         Answer answer;
                         const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         const bool transport = transportFailed(*reply);
                         // Looked at first, because after an abort the reply's own error would
                         // only say that the operation was cancelled.
                         if (!refusal->isEmpty())
                             answer.error = *refusal;
                         else if (transport || !status.isValid())
                             answer.error = reply->errorString();
                         else
                             answer.status = status.toInt();
                         if (!answer.error)
                             answer.body = reply->read(sizeCap + 1);
                         // One byte beyond the cap was asked for, so an oversized body shows here
                         // without being read whole. The status stays set beside the error, so the
                         // error has to be checked first.
                         if (answer.body.size() > sizeCap) {
                             answer.error = QStringLiteral("応答が大きすぎます");
                             answer.body.clear();
                         }
                         reply->deleteLater();
                         manager->deleteLater();
                         done(answer);
                     });
}

} // namespace UpdateNetwork
