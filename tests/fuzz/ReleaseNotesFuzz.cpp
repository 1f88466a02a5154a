// The release notes of an update, as a feed names them: the first line is the running version, the
// second the offered one, the rest the notes text (UTF-8). What comes out lies in that range,
// newest first, and holds no code marks and no brackets of its heading.
#include "FuzzSupport.h"

#include "update/UpdateReleaseNotes.h"
#include "update/UpdateVersion.h"

namespace {

QString takeLine(QByteArray& input)
{
    const qsizetype end = input.indexOf('\n');
    const QByteArray line = end < 0 ? input : input.left(end);
    input = end < 0 ? QByteArray() : input.mid(end + 1);
    return QString::fromUtf8(line);
}

bool versionText(const QString& version)
{
    for (const QChar c : version) {
        if (c != QLatin1Char('.') && !c.isNumber())
            return false;
    }
    return !version.isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    QByteArray input = FuzzSupport::bytes(data, size);
    const QString after = takeLine(input);
    const QString upTo = takeLine(input);
    const QString text = QString::fromUtf8(input);
    const QList<UpdateReleaseNote> notes = UpdateReleaseNotes::parse(text, after, upTo);

    FuzzSupport::require(notes.size() <= text.count(QStringLiteral("## ")), "one section at most per heading");
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const UpdateReleaseNote& note = notes[i];
        FuzzSupport::require(versionText(note.version), "a version is made of digits and full stops");
        FuzzSupport::require(UpdateVersion::isNewer(note.version, after) && !UpdateVersion::isNewer(note.version, upTo),
                             "every section lies after the running version and up to the offered one");
        FuzzSupport::require(i == 0 || !UpdateVersion::isNewer(note.version, notes[i - 1].version), "newest first");
        FuzzSupport::require(!note.date.contains(QChar(0xFF09)) && !note.date.contains(QLatin1Char(')')),
                             "a date ends at its closing bracket");
        for (const QString& item : note.items)
            FuzzSupport::require(!item.contains(QLatin1Char('`')), "no code marks are left");
    }
    return 0;
}
