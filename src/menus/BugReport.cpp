/*
 * Builds a bug report with the application's version, the system's name and the machine's, and
 * delivers it by web form, mail or clipboard. environmentText() gathers the facts from system
 * files, reportText() sets them under headings with room to write, and reportUrl() packs the text
 * into a link for the web and mail kinds. report() ties these together and picks the way out by
 * the report's kind.
 */
#include "menus/StandardMenus.h"

#include "ui/Alerts.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

namespace {

// Put before every path that readFile() opens, so a test can supply its own tree: with "/tmp/t"
// the first file read is "/tmp/t/etc/os-release". It is shared by the whole process and stays
// until set again.
QString systemRoot;

QString readFile(const QString& path)
{
    QFile file(systemRoot + path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 64 KiB. A file that cannot be opened gives an empty text, which callers take
    // as absent and answer with their next source.
    return QString::fromUtf8(file.read(64 * 1024));
}

// PRETTY_NAME of os-release, its quotes taken off.
QString systemName()
{
    QString text = readFile(QStringLiteral("/etc/os-release"));
    if (text.isEmpty())
        text = readFile(QStringLiteral("/usr/lib/os-release"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("PRETTY_NAME=")))
            continue;
        // 12 is the length of "PRETTY_NAME=".
        QString value = line.mid(12).trimmed();
        // Quotes come off only as a matching pair, and the size check keeps a lone quote from
        // counting as both ends.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("?");
}

// The maker and product the firmware names, else the device tree's model, else "?".
QString machineName()
{
    const QString vendor = readFile(QStringLiteral("/sys/class/dmi/id/sys_vendor")).trimmed();
    const QString product = readFile(QStringLiteral("/sys/class/dmi/id/product_name")).trimmed();
    QStringList dmi;
    if (!vendor.isEmpty())
        dmi << vendor;
    if (!product.isEmpty())
        dmi << product;
    if (!dmi.isEmpty())
        return dmi.join(QLatin1Char(' '));
    QString model = readFile(QStringLiteral("/proc/device-tree/model"));
    // The device tree ends its strings with a NUL.
    if (const qsizetype end = model.indexOf(QChar(0)); end >= 0)
        model.truncate(end);
    model = model.trimmed();
    return model.isEmpty() ? QStringLiteral("?") : model;
}

// A query item as a web form reads it back: everything but the unreserved characters encoded, so
// "+", "&", "=" and "#" stay text.
QString queryItem(const QString& name, const QString& value)
{
    return name + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

void StandardMenus::setSystemRootForTesting(const QString& root)
{
    systemRoot = root;
}

// The system and machine labels go through the application's table, which words them for Linux.
QString StandardMenus::environmentText(const Config& config)
{
    return QStringList{L(QStringLiteral("アプリ: ")) + config.appName + QLatin1Char(' ') + config.version,
                       localize(QStringLiteral("macOS: ")) + systemName(),
                       localize(QStringLiteral("Mac: ")) + machineName()}
        .join(QLatin1Char('\n'));
}

QString StandardMenus::reportText(const Config& config)
{
    return L(QStringLiteral("起きたこと・手順:")) + QStringLiteral("\n\n\n") + L(QStringLiteral("お使いの環境:")) +
           QLatin1Char('\n') + environmentText(config) + QLatin1Char('\n');
}

std::optional<QUrl> StandardMenus::reportUrl(const Report& report, const Config& config)
{
    switch (report.kind) {
    case Report::Kind::web: {
        // An invalid address is handed back as it is, with no report text added.
        if (!report.url.isValid())
            return report.url;
        QUrl url = report.url;
        // Taken in encoded form so that an escaped "&" in the existing query does not turn into a
        // separator when the body is joined on: "a=1" becomes "a=1&body=...".
        const QString query = url.query(QUrl::FullyEncoded);
        const QString body = queryItem(QStringLiteral("body"), reportText(config));
        // Both parts are encoded already; strict mode takes them as they are instead of trying to
        // correct them.
        url.setQuery(query.isEmpty() ? body : query + QLatin1Char('&') + body, QUrl::StrictMode);
        // If the longer address is not valid, the form still opens, only without the text filled
        // in.
        return url.isValid() ? url : report.url;
    }
    case Report::Kind::mail: {
        QUrl url;
        url.setScheme(QStringLiteral("mailto"));
        url.setPath(report.address, QUrl::StrictMode);
        url.setQuery(queryItem(QStringLiteral("subject"), L(QStringLiteral("%@の不具合の報告"), config.appName)) +
                         QLatin1Char('&') + queryItem(QStringLiteral("body"), reportText(config)),
                     QUrl::StrictMode);
        if (!url.isValid())
            return std::nullopt;
        return url;
    }
    // This kind has no address to open; report() handles it through the clipboard.
    case Report::Kind::copy:
        return std::nullopt;
    }
    return std::nullopt;
}

void StandardMenus::report(const Report& report, const Config& config)
{
    if (report.kind != Report::Kind::copy) {
        if (const std::optional<QUrl> url = reportUrl(report, config))
            openInBrowser(*url);
        // Web and mail end here even when no address could be built; the clipboard is left
        // untouched.
        return;
    }
    QGuiApplication::clipboard()->setText(reportText(config));
    Alerts::info(L(QStringLiteral("お使いの環境をコピーしました")),
                 report.note + QLatin1Char('\n') +
                     L(QStringLiteral("貼り付けたあと、起きたことと手順を書き足してください。")));
}
