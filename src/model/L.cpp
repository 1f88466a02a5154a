/*
 * Turns a key into display text: the string table's entry, or the key itself when there is none,
 * has its placeholders replaced by the arguments. A text containing "%1$@" is filled by number,
 * any other in order of appearance.
 */
#include "model/L.h"

#include "model/StringTable.h"

namespace {

const QString sequential = QStringLiteral("%@");

QString fillNumbered(QString text, const QStringList& args)
{
    // Numbered placeholders may repeat or change order: "%2$@/%1$@" with a and b gives "b/a".
    for (qsizetype n = 1; n <= args.size(); ++n)
        text.replace(QStringLiteral("%") + QString::number(n) + QStringLiteral("$@"), args[n - 1]);
    return text;
}

QString fillSequential(QString text, const QStringList& args)
{
    for (const QString& arg : args) {
        // Each search starts from the beginning, so a placeholder inside an earlier argument is filled too.
        const qsizetype at = text.indexOf(sequential);
        // Arguments beyond the last placeholder are dropped.
        if (at < 0)
            break;
        text.replace(at, sequential.size(), arg);
    }
    return text;
}

} // namespace

QString fillPlaceholders(const QString& text, const QStringList& args)
{
    if (args.isEmpty())
        return text;
    if (text.contains(QStringLiteral("%1$@")))
        return fillNumbered(text, args);
    return fillSequential(text, args);
}

QString localize(const QString& key, const QStringList& args)
{
    return fillPlaceholders(StringTable::lookup(key).value_or(key), args);
}

const QString& lookUpOnce(std::optional<QString>& kept, const QString& key)
{
    if (!kept)
        kept = L(key);
    return *kept;
}
