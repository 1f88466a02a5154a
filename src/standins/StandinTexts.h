#pragma once

#include <QString>

// What the stand-in programs write to standard error. The application shows a failing program's
// standard error to the user, so the texts are Japanese like the rest of its interface.
namespace StandinTexts {

inline QString pmsetUsage()
{
    return QStringLiteral(
        "使い方: pmset -a disablesleep 1|0 | -g | -g batt | -g assertions | sleepnow | displaysleepnow");
}
inline QString ioregUsage()
{
    return QStringLiteral("使い方: ioreg -r -k AppleClamshellState -d 4");
}
inline QString needsRoot()
{
    return QStringLiteral("スリープの設定を変えるには管理者の権限が必要です");
}
inline QString noSystemd()
{
    return QStringLiteral("systemd が動いていないため、スリープの設定を変えられません");
}
inline QString writeFailed(const QString& path)
{
    return QStringLiteral("設定ファイルを書けませんでした: ") + path;
}
inline QString reloadFailed(const QString& why)
{
    return QStringLiteral("logind に設定を読み直させられませんでした: ") + why;
}
inline QString stateUnknown()
{
    return QStringLiteral("スリープの設定を読めませんでした");
}
inline QString suspendFailed(const QString& why)
{
    return QStringLiteral("スリープできませんでした: ") + why;
}
inline QString displayFailed(const QString& why)
{
    return QStringLiteral("ディスプレイを消せませんでした: ") + why;
}
inline QString assertionsFailed(const QString& why)
{
    return QStringLiteral("スリープを止めている一覧を読めませんでした: ") + why;
}

} // namespace StandinTexts
