/*
 * Posts phone notices as JSON to a push server and draws topics as QR codes. send() checks the
 * topic, publishes the sending state and starts the request; finished() later turns the reply into
 * sent or failed. Every change of state passes through setResult(), which signals even when the
 * new result equals the old. Requests go to the root of endpoint(), since the topic travels in the
 * body and not in the address.
 */
#include "services/PushSender.h"

#include "model/L.h"
#include "model/PushTopic.h"
#include "model/TestHooks.h"
#include "platform/HostName.h"
#include "platform/SystemLog.h"
#include "services/SystemInstance.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <memory>

#ifndef TAVREL_PUSH_HOST
#error "TAVREL_PUSH_HOST is set by the build"
#endif

namespace {

// Milliseconds without transferred data after which Qt aborts the request, so that a silent server
// still leads to finished().
constexpr int timeoutMs = 15000;

bool usableTestUrl(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https")) &&
           !url.host().isEmpty();
}

QString failureText(const QString& host, int status)
{
    if (status == 429)
        return L(QStringLiteral("送る回数が多すぎるため、") + host +
                 QStringLiteral(" に断られました。しばらくしてから、もう一度お試しください。"));
    return L(host + QStringLiteral(" に断られました（%@）。しばらくしてから、もう一度お試しください。"),
             QString::number(status));
}

struct QrCodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

PushSender::PushSender(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

PushSender::~PushSender() = default;

PushSender& PushSender::shared()
{
    return SystemInstance<PushSender>::get();
}

QString PushSender::newTopic()
{
    return PushTopic::newTopic();
}

bool PushSender::isValidTopic(const QString& topic)
{
    return PushTopic::isValidTopic(topic);
}

QUrl PushSender::endpoint()
{
    if (const std::optional<QString> test = TestHooks::gated(QStringLiteral("TAVREL_TEST_PUSH_URL"))) {
        // Strict parsing makes a malformed test address invalid instead of repairing it; the
        // public host is then used.
        const QUrl url(*test, QUrl::StrictMode);
        if (usableTestUrl(url))
            return url;
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral(TAVREL_PUSH_HOST));
    url.setPath(QStringLiteral("/"));
    return url;
}

QString PushSender::machineName()
{
    // The lambda runs on the first call only, so a computer renamed later keeps its old name in
    // messages until the program restarts.
    static const QString name = [] {
        const QString pretty = HostName::pretty();
        return pretty.isEmpty() ? QStringLiteral("Linux") : pretty;
    }();
    return name;
}

QByteArray PushSender::message(const QString& topic, const QString& title, const QString& body, int priority)
{
    const QJsonObject object{
        {QStringLiteral("topic"), topic},
        {QStringLiteral("title"), title},
        {QStringLiteral("message"), body + QLatin1Char('\n') + machineName()},
        {QStringLiteral("priority"), std::clamp(priority, 1, 5)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void PushSender::send(const QString& topic, const QString& title, const QString& body, int priority)
{
    // A bad topic fails at once, without passing through the sending state or touching the
    // network.
    if (!isValidTopic(topic)) {
        setResult(PushResult::failed(
            L(QStringLiteral("送り先の名前が正しくありません。「作り直す」で作り直してください。"))));
        return;
    }
    QNetworkRequest request(endpoint());
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A redirect would post the body, topic included, to wherever it points: none is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    setResult(PushResult::sending());
    // Every send stands alone: the last answer to arrive sets the result.
    QNetworkReply* reply = m_network->post(request, message(topic, title, body, priority));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void PushSender::sendTest(const QString& topic)
{
    send(topic, L(QStringLiteral("OVタヴレルのテスト通知です")),
         L(QStringLiteral("この通知が iPhone と Apple Watch に届けば、設定は完了です。")), 3);
}

void PushSender::finished(QNetworkReply* reply)
{
    // The reply must outlive its own finished signal, so it is deleted later from the event loop;
    // reading it below is still valid.
    reply->deleteLater();
    const QString host = reply->request().url().host();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status means the server answered. It is tested before error() because Qt also reports an
    // HTTP refusal such as 429 as an error, which would otherwise be shown as a failed connection.
    // Redirects, not being followed, land here as refusals too.
    if (status.isValid()) {
        const int code = status.toInt();
        if (code >= 200 && code <= 299) {
            setResult(PushResult::sent(QDateTime::currentDateTime()));
            return;
        }
        SystemLog::write(QStringLiteral("Tavrel: iPhone への通知が断られました: HTTP ") + QString::number(code));
        setResult(PushResult::failed(failureText(host, code)));
        return;
    }
    // No status and an error: the exchange broke before an HTTP answer, for example on a failed
    // name lookup.
    if (reply->error() != QNetworkReply::NoError) {
        SystemLog::write(QStringLiteral("Tavrel: iPhone への通知を送れませんでした: ") + reply->errorString());
        setResult(PushResult::failed(
            L(host + QStringLiteral(" に接続できませんでした。インターネットに接続できるかを確認してください。"))));
        return;
    }
    setResult(PushResult::sent(QDateTime::currentDateTime()));
}

void PushSender::setResult(const PushResult& result)
{
    m_result = result;
    Q_EMIT resultChanged();
}

std::optional<QImage> PushSender::qrImage(const QString& text, double points)
{
    const QByteArray data = text.toUtf8();
    // The length counts UTF-8 bytes, not characters. Version 0 lets the library choose the size of
    // the symbol, and null comes back when the text cannot be encoded, for instance because it is
    // too long.
    const std::unique_ptr<QRcode, QrCodeFree> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0, QR_ECLEVEL_M));
    if (!code || code->width <= 0)
        return std::nullopt;
    const int width = code->width;
    // Whole pixels per module keep the edges sharp, so the image may come out smaller than asked.
    // For 100 points and 33 modules, 200 / 33 rounds down to 6, giving 198 pixels or 99 points. At
    // least one pixel is kept, even if the image then exceeds the wanted size.
    const int scale = std::max(int(std::floor(2 * points / width)), 1);
    QImage image(width * scale, width * scale, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            // The lowest bit of a module's byte is its colour, 1 for black; the other bits
            // describe its role and must be masked off.
            if (!(code->data[y * width + x] & 1))
                continue;
            // Each black module becomes a square of scale by scale pixels, filled row by row
            // through scanLine() because image rows may be padded.
            for (int dy = 0; dy < scale; ++dy)
                std::fill_n(image.scanLine(y * scale + dy) + x * scale, scale, uchar(0));
        }
    }
    image.setDevicePixelRatio(2);
    return image;
}
