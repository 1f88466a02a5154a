#include "menus/HelpBrowser.h"

#include "ui/AppearanceState.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextDocument>

#include <utility>

using Navigation = StandardMenus::HelpLinkPolicy::Navigation;

namespace {

QNetworkRequest request(const QUrl& url)
{
    QNetworkRequest req(url);
    // Redirects are ours to check, one by one.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setTransferTimeout(HelpBrowser::timeoutMs);
    return req;
}

QString decode(const QByteArray& body, const QString& contentType)
{
    const qsizetype at = contentType.indexOf(QStringLiteral("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        const QString charset = contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

} // namespace

HelpBrowser::HelpBrowser(const QUrl& home, QWidget* parent)
    : QTextBrowser(parent), m_policy(home), m_network(new QNetworkAccessManager(this))
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(24);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::linkClicked);
}

HelpBrowser::~HelpBrowser() = default;

void HelpBrowser::navigate(const QUrl& url, Navigation navigation)
{
    const StandardMenus::HelpLinkPolicy::Decision decision = m_policy.decide(url, navigation);
    if (decision.openInBrowser)
        StandardMenus::openInBrowser(*decision.openInBrowser);
    if (!decision.allow)
        return;
    if (url.isLocalFile()) {
        m_current = url;
        m_offline = false;
        setSource(url);
        Q_EMIT pageShown();
        return;
    }
    fetchPage(url, maxRedirects);
}

void HelpBrowser::linkClicked(const QUrl& link)
{
    const QUrl target = m_current.isEmpty() ? link : m_current.resolved(link);
    // A jump inside the page shown now is no navigation.
    if (!m_current.isEmpty() && target.adjusted(QUrl::RemoveFragment) == m_current.adjusted(QUrl::RemoveFragment) &&
        target.hasFragment()) {
        scrollToAnchor(target.fragment());
        return;
    }
    navigate(target, Navigation::linkClicked);
}

void HelpBrowser::fetchPage(const QUrl& url, int redirectsLeft)
{
    // A newer navigation replaces one under way; the aborted load is no failure.
    if (QPointer<QNetworkReply> old = std::exchange(m_pageReply, nullptr))
        old->abort();
    QNetworkReply* reply = m_network->get(request(url));
    m_pageReply = reply;
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, redirectsLeft] { pageFinished(reply, redirectsLeft); });
}

void HelpBrowser::pageFinished(QNetworkReply* reply, int redirectsLeft)
{
    reply->deleteLater();
    if (reply != m_pageReply)
        return;
    m_pageReply = nullptr;
    // Only a time-out cancels the page that is still ours.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (status >= 300 && status < 400 && !location.isEmpty()) {
        const QUrl target = reply->url().resolved(location);
        if (redirectsLeft <= 0)
            return showOffline();
        // A redirect is a navigation of its own: outside the help it is cancelled.
        if (m_policy.decide(target, Navigation::other).allow)
            fetchPage(target, redirectsLeft - 1);
        return;
    }
    if (reply->error() != QNetworkReply::NoError || status >= 400)
        return showOffline();
    showPage(reply->url(), reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString());
}

void HelpBrowser::showPage(const QUrl& url, const QByteArray& body, const QString& contentType)
{
    m_current = url;
    m_offline = false;
    document()->setBaseUrl(url.adjusted(QUrl::RemoveFragment));
    setHtml(decode(body, contentType));
    if (url.hasFragment())
        scrollToAnchor(url.fragment());
    else
        verticalScrollBar()->setValue(0);
    Q_EMIT pageShown();
}

void HelpBrowser::showOffline()
{
    const bool dark = AppearanceState::shared().appearance() == Appearance::dark;
    const std::optional<QString> page = m_policy.offlinePage(dark);
    if (!page)
        return;
    m_current = QUrl();
    m_offline = true;
    document()->setBaseUrl(QUrl());
    setHtml(*page);
    Q_EMIT pageShown();
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource || m_current.isEmpty() || m_current.isLocalFile())
        return QTextBrowser::loadResource(type, name);
    const QUrl url = m_current.resolved(name);
    if (const auto it = m_images.constFind(url); it != m_images.constEnd())
        return *it;
    fetchImage(url);
    return {};
}

// Images arrive after the page; each one is added to the document, which lays itself out again.
void HelpBrowser::fetchImage(const QUrl& url)
{
    if (m_imagesAsked.contains(url) ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return;
    m_imagesAsked.insert(url);
    QNetworkRequest req = request(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(req);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        QImage image;
        if (reply->error() != QNetworkReply::NoError || !image.loadFromData(reply->readAll()))
            return;
        m_images.insert(url, image);
        document()->addResource(QTextDocument::ImageResource, url, image);
        document()->markContentsDirty(0, document()->characterCount());
    });
}
