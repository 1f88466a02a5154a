#pragma once

#include <QString>
#include <QStringList>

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

// Fills "%@" or "%1$@" placeholders of an already looked-up text; our own rules, never QString::arg.
QString fillPlaceholders(const QString& text, const QStringList& args);
