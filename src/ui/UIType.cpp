#include "ui/UIType.h"

#include "platform/AppBundle.h"
#include "platform/SystemFonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>

#include <algorithm>

namespace UIType {

namespace {

const QString sourceFile = QStringLiteral("TavrelUIJP.source");
const QStringList faceFiles{QStringLiteral("TavrelUIJP-Regular.otf"), QStringLiteral("TavrelUIJP-Bold.otf")};

// The family the folder's cut was made from, as the build wrote it beside the faces.
QString cutFrom(const QDir& folder)
{
    QFile file(folder.filePath(sourceFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

QList<int> weightsOf(const QString& family)
{
    QList<int> weights;
    for (const QString& style : QFontDatabase::styles(family))
        weights << QFontDatabase::weight(family, style);
    return weights;
}

// The faces' registrations, or none when one was refused.
QList<int> registerFaces(const QDir& folder)
{
    QList<int> ids;
    for (const QString& face : faceFiles) {
        const int id = QFontDatabase::addApplicationFont(folder.filePath(face));
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(subsetFamily))
            return {};
        ids << id;
    }
    return ids;
}

// Registers a folder's faces once however often it is asked, and again after every application
// font was removed.
bool registeredCut(const QString& fontsFolder)
{
    static QHash<QString, QList<int>> registered;
    const QList<int> ids = registered.value(fontsFolder);
    if (!ids.isEmpty() && std::all_of(ids.cbegin(), ids.cend(),
                                      [](int id) { return !QFontDatabase::applicationFontFamilies(id).isEmpty(); }))
        return true;
    const QDir folder(fontsFolder);
    if (!std::all_of(faceFiles.cbegin(), faceFiles.cend(), [&](const QString& f) { return folder.exists(f); }))
        return false;
    registered.insert(fontsFolder, registerFaces(folder));
    return !registered.value(fontsFolder).isEmpty();
}

} // namespace

bool cutCoversWeights(const QList<int>& weights)
{
    return std::all_of(weights.cbegin(), weights.cend(),
                       [](int weight) { return weight == QFont::Normal || weight == QFont::Bold; });
}

QStringList families(const QString& fontsFolder, const QString& japanese, const QString& desktopFamily)
{
    if (japanese.isEmpty())
        return {desktopFamily};
    // The cut holds the same glyphs as the faces it was cut from, so it stands in only for that
    // family; the full faces follow it for the characters it lacks.
    if (cutFrom(QDir(fontsFolder)) == japanese && cutCoversWeights(weightsOf(japanese)) && registeredCut(fontsFolder))
        return {subsetFamily, japanese, desktopFamily};
    return {japanese, desktopFamily};
}

QFont desktop()
{
    // Looked up once: every text is Japanese, so the desktop's Japanese face draws all of it, its
    // Latin letters and digits too, as in a Japanese session; the desktop's own font follows for
    // the few symbols that face lacks. The application's cut of that face, when it has one, comes
    // first: opening the full face sizes tables for its 65,000 glyphs, about 1 MB a face.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    static const QStringList list = families(AppBundle::resourcesPath() + QStringLiteral("/Fonts"),
                                             SystemFonts::sansFamilyFor(QStringLiteral("ja")), font.family());
    font.setFamilies(list);
    // Japanese and Latin need no shaping rules: laying the glyphs out directly loads no shaping
    // tables and costs less for every text.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QFont system(int pixelSize, QFont::Weight weight)
{
    QFont font = desktop();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

int lineHeight(const QFont& font)
{
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return qRound(size * 1.2);
}

QFont monospaced(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies(QStringList{QStringLiteral("DejaVu Sans Mono"), font.family()});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}

// Each role is built once, on first use.
#define UI_FONT(name, size, weight)                                                                                    \
    const QFont& name()                                                                                                \
    {                                                                                                                  \
        static const QFont font = system(size, weight);                                                                \
        return font;                                                                                                   \
    }

UI_FONT(heading, 16, QFont::DemiBold)
UI_FONT(body, 14, QFont::Normal)
UI_FONT(bodyBold, 14, QFont::DemiBold)
UI_FONT(note, 13, QFont::Normal)
UI_FONT(title, 17, QFont::DemiBold)
UI_FONT(clock, 64, QFont::DemiBold)
UI_FONT(clockSmall, 32, QFont::DemiBold)

#undef UI_FONT

} // namespace UIType
