/*
 * Reads the bundled release notes and turns them into typed lines: heading, item or lead. Loading
 * decodes the whole file as UTF-8 before parsing, and a file that cannot be opened or decoded
 * yields one lead line with a message.
 */
#include "menus/StandardMenus.h"

#include "platform/AppBundle.h"

#include <QFile>
#include <QStringDecoder>

using NoteLine = StandardMenus::NoteLine;

QList<NoteLine> StandardMenus::parseReleaseNotes(const QString& text)
{
    // A file with CRLF line ends reads like one with LF ends. Lines are not trimmed.
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    QList<NoteLine> out;
    bool inComment = false;
    for (const QString& line : normalised.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (inComment) {
            if (line.contains(QStringLiteral("-->")))
                inComment = false;
            continue;
        }
        // A comment opens only at the start of a line and takes whole lines: text after the
        // closing mark is dropped too.
        if (line.startsWith(QStringLiteral("<!--"))) {
            inComment = !line.contains(QStringLiteral("-->"));
            continue;
        }
        if (line.startsWith(QStringLiteral("# ")) || line.startsWith(QStringLiteral("> ")))
            continue;
        // "## 1.2" becomes the heading "1.2", while "### x" matches no prefix and stays a lead
        // line, marks included.
        if (line.startsWith(QStringLiteral("## ")))
            out << NoteLine::heading(line.mid(3));
        else if (line.startsWith(QStringLiteral("- ")))
            out << NoteLine::item(line.mid(2));
        else
            out << NoteLine::lead(line);
    }
    return out;
}

QList<NoteLine> StandardMenus::loadReleaseNotes(const QString& resourcesFolder)
{
    const QList<NoteLine> unreadable{NoteLine::lead(L(QStringLiteral("改定履歴を読み込めませんでした。")))};
    QFile file(resourcesFolder + QStringLiteral("/改定履歴.md"));
    if (!file.open(QIODevice::ReadOnly))
        return unreadable;
    // Stateless makes a sequence cut off at the end of the file count as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Converting to QString runs the lazy decoding, so hasError() is meaningful only afterwards.
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return unreadable;
    return parseReleaseNotes(text);
}

QList<NoteLine> StandardMenus::loadReleaseNotes()
{
    return loadReleaseNotes(AppBundle::resourcesPath());
}
