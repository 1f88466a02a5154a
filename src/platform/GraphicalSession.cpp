#include "platform/GraphicalSession.h"

namespace GraphicalSession {

bool available(const QProcessEnvironment& env)
{
    const QString platform = env.value(QStringLiteral("QT_QPA_PLATFORM")).trimmed();
    // "offscreen", "vnc" and the like draw without a display; a list of choices may fall back on one.
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) &&
        !platform.startsWith(QLatin1String("wayland")) && !platform.contains(QLatin1Char(';')))
        return true;
    return !env.value(QStringLiteral("DISPLAY")).isEmpty() || !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

// Said before the application object exists, so the text table cannot be read yet.
QString missingText()
{
    return QStringLiteral(
        "tavrel: 画面が見つかりません。デスクトップ（グラフィカルなセッション）の中で起動してください。");
}

} // namespace GraphicalSession
