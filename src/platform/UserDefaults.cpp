#include "platform/UserDefaults.h"

#include "platform/RegularFile.h"
#include "platform/SystemLog.h"
#include "platform/WholeFile.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace {

QString frameKey(const QString& autosaveName)
{
    return QStringLiteral("windowFrames/") + autosaveName;
}

// QSettings writes through a link to what it leads to: the link gives way to a file of ours with
// the same text (logged), so the values stay and nothing outside the folder changes.
bool replaceLink(const QString& path, QFile& file)
{
    const QByteArray text = file.read(UserDefaults::sizeLimit + 1);
    if (file.error() != QFileDevice::NoError || text.size() > UserDefaults::sizeLimit)
        return false;
    if (const std::optional<QString> error = WholeFile::write(path, text, 0644)) {
        SystemLog::write(QStringLiteral("Tavrel: ") + QFileInfo(path).fileName() +
                         QStringLiteral(" はリンクですが、置き換えられませんでした: ") + *error);
        return false;
    }
    return true;
}

// QSettings opens and reads the file whole, blocking: only a regular file within the limit may
// reach it. Anything else is moved aside, as the other damaged files are, so the defaults start anew.
bool usable(const QString& path)
{
    RegularFile::Opened opened = RegularFile::open(path);
    if (opened.state == RegularFile::State::absent)
        return true;
    if (opened.state == RegularFile::State::ok && opened.size <= UserDefaults::sizeLimit)
        return !WholeFile::isLink(path) || replaceLink(path, *opened.file);
    const QString why = opened.state == RegularFile::State::ok
                            ? QStringLiteral("大きすぎます（%1 バイト）").arg(opened.size)
                            : opened.why;
    opened.file.reset();
    const QString name = QFileInfo(path).fileName();
    const RegularFile::Moved moved = RegularFile::moveAside(path);
    if (!moved.ok) {
        SystemLog::write(QStringLiteral("Tavrel: 読めなかった ") + name + QStringLiteral(" を残せませんでした（") +
                         why + QStringLiteral("）: ") + moved.why);
        return false;
    }
    SystemLog::write(QStringLiteral("Tavrel: 読めなかった ") + name + QStringLiteral(" を ") +
                     QFileInfo(moved.path).fileName() + QStringLiteral(" として残しました: ") + why);
    return true;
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
    const QString path = filePath();
    if (!usable(path))
        return std::make_unique<QSettings>(QString(), QSettings::IniFormat); // reads and keeps nothing
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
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
