#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Every user-facing text passes through L: the key is the Japanese text itself, looked up in the
// application folder's string table, with the arguments filled into its placeholders.
QString localize(const QString& key, const QStringList& args);

inline QString L(const QString& key)
{
    return localize(key, {});
}

template <typename... Args> QString L(const QString& key, Args&&... args)
{
    return localize(key, QStringList{QString(std::forward<Args>(args))...});
}

// The looked-up text of a key filled again and again (every second, with a clock's value): looked
// up at the first call and kept in `kept` for the next ones.
const QString& lookUpOnce(std::optional<QString>& kept, const QString& key);

// Fills "%@" or "%1$@" placeholders of an already looked-up text; our own rules, never QString::arg.
QString fillPlaceholders(const QString& text, const QStringList& args);
