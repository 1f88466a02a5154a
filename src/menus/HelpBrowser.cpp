#include "menus/HelpBrowser.h"

#include "ui/AppearanceState.h"
#include "ui/FocusRingOverlay.h"

#include <QImage>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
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

// The link of the character at `position`; empty outside links.
QString linkAt(const QTextDocument& document, int position)
{
    if (position < 0)
        return {};
    const QTextBlock block = document.findBlock(position);
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position))
            return fragment.charFormat().isAnchor() ? fragment.charFormat().anchorHref() : QString();
    }
    return {};
}

// Return, Enter and Space, as a click on a focused button takes them; the keypad's Enter comes
// with the keypad modifier.
bool isClickKey(const QKeyEvent& event)
{
    if (event.modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier))
        return false;
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter || event.key() == Qt::Key_Space;
}

} // namespace

HelpBrowser::HelpBrowser(const QUrl& home, QWidget* parent)
    : QTextBrowser(parent), m_policy(home), m_network(new QNetworkAccessManager(this))
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(24);
    // A focused link shows as selected; the ring shows the focus also while a page loads or has none.
    FocusRingOverlay::attach(*this);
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

QString HelpBrowser::focusedLink() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return {};
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextDocument& doc = *document();
    const QString link = linkAt(doc, start);
    if (link.isEmpty() || linkAt(doc, start - 1) == link || linkAt(doc, end) == link)
        return {};
    for (int position = start + 1; position < end; ++position) {
        if (linkAt(doc, position) != link)
            return {};
    }
    return link;
}

// What is drawn as focused takes the keys: Return, Enter and Space click the focused link, and
// nothing else. Qt's Return alone would also follow a link where a mouse selection begins.
void HelpBrowser::keyPressEvent(QKeyEvent* event)
{
    if (!isClickKey(*event))
        return QTextBrowser::keyPressEvent(event);
    // The offline page's button is its one control, and the page's keys are the button's.
    if (m_offline && focusedLink().isEmpty())
        focusFirstLink();
    if (focusedLink().isEmpty()) {
        if (event->key() == Qt::Key_Space)
            return QTextBrowser::keyPressEvent(event);
        event->ignore();
        return;
    }
    // Qt's own Return on the focused link: the road a click on it takes.
    QKeyEvent click(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QTextBrowser::keyPressEvent(&click);
    event->accept();
}

// A click beside the offline page's button leaves the focus on the button.
void HelpBrowser::mouseReleaseEvent(QMouseEvent* event)
{
    QTextBrowser::mouseReleaseEvent(event);
    if (m_offline && !textCursor().hasSelection())
        focusFirstLink();
}

// Tab and Shift+Tab go from link to link; on the offline page they stay on its button.
bool HelpBrowser::focusNextPrevChild(bool next)
{
    if (!m_offline)
        return QTextBrowser::focusNextPrevChild(next);
    focusFirstLink();
    return true;
}

// Through Qt's own Tab, so that the link is drawn, and dropped on leaving, as a focused link is.
// Only for the offline page, which always holds its button: without a link Qt's Tab would move
// the keyboard focus out of the view.
void HelpBrowser::focusFirstLink()
{
    setTextCursor(QTextCursor(document()));
    QTextBrowser::focusNextPrevChild(true);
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
    // Its button is drawn as focused, so it has the focus from the start.
    focusFirstLink();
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
