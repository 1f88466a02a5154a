#include "menus/HelpLinkPolicy.h"

#include "platform/SystemLog.h"

#include <QStringList>

namespace {

bool sameOptional(const QString& a, const QString& b)
{
    // An absent part and a present one differ; two absent ones are equal.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

// Only these leave the help for the default browser; the opener would run anything else
// (a script, a local file, a program's own scheme).
bool forBrowserScheme(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

constexpr qsizetype maxLoggedLength = 200;

} // namespace

using Policy = StandardMenus::HelpLinkPolicy;

Policy::Decision Policy::decide(const QUrl& url, Navigation navigation) const
{
    if (url.isEmpty())
        return {};
    if (url.scheme() == QLatin1String(openInBrowserScheme))
        return {false, forBrowser(m_home)};
    if (url.scheme() == QLatin1String("about") || isInside(url))
        return {true, std::nullopt};
    if (navigation != Navigation::linkClicked)
        return {};
    if (!forBrowserScheme(url)) {
        // Encoded, so that the address stays on one line.
        SystemLog::write(QStringLiteral("StandardMenus: このリンクは開きません: ") +
                         url.toString(QUrl::FullyEncoded).left(maxLoggedLength));
        return {};
    }
    return {false, forBrowser(url)};
}

bool Policy::isInside(const QUrl& url) const
{
    if (m_home.isLocalFile())
        return url.isLocalFile();
    if (url.scheme() != m_home.scheme() || !sameOptional(url.host(), m_home.host()))
        return false;
    const QString homePath = m_home.path();
    QString base = homePath;
    if (!base.endsWith(QLatin1Char('/')))
        base = base.left(base.lastIndexOf(QLatin1Char('/')) + 1);
    if (base.isEmpty())
        base = QStringLiteral("/");
    return url.path() == homePath || url.path().startsWith(base);
}

// Works on the encoded query, so the other items keep their exact spelling and order.
QUrl Policy::forBrowser(const QUrl& url)
{
    if (!url.hasQuery())
        return url;
    QStringList kept;
    for (const QString& item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        const QString name = QUrl::fromPercentEncoding(item.section(QLatin1Char('='), 0, 0).toUtf8());
        if (name != QLatin1String("app"))
            kept << item;
    }
    QUrl out = url;
    if (kept.isEmpty())
        out.setQuery(QString());
    else
        out.setQuery(kept.join(QLatin1Char('&')), QUrl::StrictMode);
    return out;
}

std::optional<QString> Policy::offlinePage(bool dark) const
{
    if (m_home.isLocalFile())
        return std::nullopt;
    return offlineHtml(dark);
}

// The text browser knows no style variables or colour-scheme queries, so the colours of the
// current appearance are written in directly.
QString Policy::offlineHtml(bool dark)
{
    const QString ink = dark ? QStringLiteral("#e8eaed") : QStringLiteral("#1d2329");
    const QString sub = dark ? QStringLiteral("#a7afb8") : QStringLiteral("#5d6670");
    const QString panel = dark ? QStringLiteral("#2a2e33") : QStringLiteral("#f3f4f6");
    const QString accent = dark ? QStringLiteral("#9db8d3") : QStringLiteral("#2c4a6b");
    const QString onAccent = dark ? QStringLiteral("#12202e") : QStringLiteral("#fff");
    const QString style =
        QStringLiteral("body{font-family:'Hiragino Sans',system-ui,sans-serif;color:%1;margin:0;"
                       "padding:40px 32px;line-height:1.7}"
                       ".box{background:%3;border-radius:6px;padding:20px 24px;max-width:520px}"
                       "h1{font-size:16px;margin:0 0 6px}"
                       "p{margin:0 0 14px;color:%2;font-size:14px}"
                       "a{display:inline-block;background:%4;color:%5;text-decoration:none;font-weight:600;"
                       "font-size:14px;padding:8px 16px;border-radius:6px}")
            .arg(ink, sub, panel, accent, onAccent);
    const auto text = [](const char* key) { return StandardMenus::L(QString::fromUtf8(key)).toHtmlEscaped(); };
    // A table cell carries the box's background: the text browser paints no div backgrounds.
    return QStringLiteral("<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><style>%1</style></head>"
                          "<body><table class=\"box\" bgcolor=\"%6\" cellpadding=\"20\"><tr><td>"
                          "<h1>%2</h1><p>%3</p><p><a href=\"%4:open\">%5</a></p>"
                          "</td></tr></table></body></html>")
        .arg(style, text("ヘルプを読み込めませんでした"), text("インターネットにつながっているか確認してください。"),
             QLatin1String(openInBrowserScheme), text("ブラウザで開く"), panel);
}
