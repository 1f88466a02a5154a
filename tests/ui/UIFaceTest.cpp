#include "platform/SystemFonts.h"
#include "ui/UIType.h"

#include <QFile>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// The build's cut of the desktop's Japanese faces, beside the icon fonts.
const QString shippedFonts = QStringLiteral(TAVREL_TEST_BUNDLE "/Contents/Resources/Fonts");
const QString desk = QStringLiteral("Desk Sans");

// The family the build cut its faces from; empty on a machine that had none to cut.
QString cutSource()
{
    QFile file(shippedFonts + QStringLiteral("/TavrelUIJP.source"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QFont uiFont(const QStringList& families, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(14);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QImage drawn(const QFont& font, const QString& text)
{
    QImage image(320, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    return image;
}

QStringList runFamilies(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList names;
    for (const QGlyphRun& run : layout.glyphRuns())
        names << run.rawFont().familyName();
    return names;
}

} // namespace

// The cut stands in only for the family it was cut from, and only with both its faces beside it;
// anything else leaves the text on the desktop's own families.
TEST(UIFaceTest, TheCutComesFirstOnlyForTheFamilyItWasCutFrom)
{
    const QString source = cutSource();
    if (source.isEmpty())
        GTEST_SKIP() << "the build found no Japanese faces to cut";
    QTemporaryDir otherCut;
    QTemporaryDir facesMissing;
    for (const QString& file : {QStringLiteral("TavrelUIJP-Regular.otf"), QStringLiteral("TavrelUIJP-Bold.otf")})
        ASSERT_TRUE(QFile::copy(shippedFonts + QLatin1Char('/') + file, otherCut.filePath(file)));
    write(otherCut.filePath(QStringLiteral("TavrelUIJP.source")), "Some Other Sans\n");
    write(facesMissing.filePath(QStringLiteral("TavrelUIJP.source")), source.toUtf8() + '\n');
    ASSERT_TRUE(QFile::copy(shippedFonts + QStringLiteral("/TavrelUIJP-Regular.otf"),
                            facesMissing.filePath(QStringLiteral("TavrelUIJP-Regular.otf"))));

    const struct {
        const char* what;
        QString folder;
        QString japanese;
        QStringList expected;
    } cases[] = {
        {"the shipped cut", shippedFonts, source, {UIType::subsetFamily, source, desk}},
        {"another desktop family", shippedFonts, QStringLiteral("DejaVu Sans"), {QStringLiteral("DejaVu Sans"), desk}},
        {"a cut of another family", otherCut.path(), source, {source, desk}},
        {"the Bold face missing", facesMissing.path(), source, {source, desk}},
        {"no fonts folder", QStringLiteral("/nonexistent/Fonts"), source, {source, desk}},
        {"no Japanese family", shippedFonts, QString(), {desk}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UIType::families(c.folder, c.japanese, desk), c.expected) << c.what;
    // Asked again, the shipped cut is not registered a second time.
    EXPECT_EQ(UIType::families(shippedFonts, source, desk).value(0), UIType::subsetFamily);
}

// A family with a face of another weight (a desktop with its Japanese family's extra weights)
// keeps its own faces: a DemiBold text could match a Medium face the cut lacks.
TEST(UIFaceTest, TheCutStandsInOnlyForARegularAndBoldFamily)
{
    const struct {
        QList<int> weights;
        bool covered;
    } cases[] = {
        {{QFont::Normal, QFont::Bold}, true},
        {{QFont::Normal, QFont::Normal, QFont::Bold, QFont::Bold}, true}, // with their italics
        {{QFont::Normal}, true},
        {{QFont::Normal, QFont::Medium, QFont::Bold}, false},
        {{QFont::ExtraLight, QFont::Normal, QFont::Bold}, false},
        {{QFont::Normal, QFont::Black}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UIType::cutCoversWeights(c.weights), c.covered) << c.weights.size();
}

// What a person sees does not change: each weight finds its face of the cut and draws the same
// pixels as the full face, and a character the cut lacks (a name the user typed) still gets its
// glyph from the full face that follows it.
TEST(UIFaceTest, TheCutDrawsAsTheFullFaceAndLeavesTheRestToIt)
{
    const QString source = cutSource();
    if (source.isEmpty())
        GTEST_SKIP() << "the build found no Japanese faces to cut";
    ASSERT_EQ(SystemFonts::sansFamilyFor(QStringLiteral("ja")), source);
    const QStringList families = UIType::families(shippedFonts, source, desk);
    ASSERT_EQ(families.value(0), UIType::subsetFamily);

    const QString sample = QStringLiteral("設定を保存しました Tavrel 1.22（12:34〜）");
    const struct {
        QFont::Weight weight;
        const char* style;
    } weights[] = {{QFont::Normal, "Regular"}, {QFont::DemiBold, "Bold"}, {QFont::Bold, "Bold"}};
    for (const auto& w : weights) {
        const QFont cut = uiFont(families, w.weight);
        const QFontInfo info(cut);
        EXPECT_EQ(info.family(), UIType::subsetFamily) << w.style;
        EXPECT_EQ(info.styleName(), QString::fromLatin1(w.style));
        EXPECT_EQ(drawn(cut, sample), drawn(uiFont({source}, w.weight), sample)) << w.style;
    }

    const QString rare = QStringLiteral("設定鬱");
    const QFont font = uiFont(families, QFont::Normal);
    QStringList runs = runFamilies(font, rare);
    runs.sort();
    QStringList expected{UIType::subsetFamily, source};
    expected.sort();
    EXPECT_EQ(runs, expected);
    EXPECT_EQ(drawn(font, rare), drawn(uiFont({source}, QFont::Normal), rare));
}
