#include "platform/UserDefaults.h"

#include <QStandardPaths>
#include <QStringList>

namespace {

QString frameKey(const QString& autosaveName)
{
    return QStringLiteral("windowFrames/") + autosaveName;
}

} // namespace

namespace UserDefaults {

QString filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/jp.hedmarsk/tavrel.ini");
}

std::unique_ptr<QSettings> open()
{
    return std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
}

std::optional<QRect> frame(const QString& autosaveName)
{
    const QVariant value = open()->value(frameKey(autosaveName));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QStringList pieces = value.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() != 4)
        return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = pieces[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0)
        return std::nullopt;
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

void setFrame(const QString& autosaveName, const QRect& frame)
{
    const QStringList pieces{QString::number(frame.x()), QString::number(frame.y()), QString::number(frame.width()),
                             QString::number(frame.height())};
    open()->setValue(frameKey(autosaveName), pieces.join(QLatin1Char(' ')));
}

} // namespace UserDefaults
