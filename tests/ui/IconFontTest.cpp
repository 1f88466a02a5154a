/*
 * Takes the icon font from its name table through the shipped files to the pixels MIcon draws. The
 * first tests read the table and the font files directly and need nothing registered. Those on the
 * fixture share the process-wide QFontDatabase, so each begins without application fonts and calls
 * registerFont() itself before it asks for a font or builds an icon. One test points the bundle at
 * an empty folder to see what is drawn when registration finds no file.
 */
#include "model/UserPreset.h"
#include "ui/MIcon.h"
#include "ui/MaterialSymbols.h"
#include "ui/WidgetShots.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>

namespace {

QString shippedFont(const QString& file)
{
    // The macro has to be a string literal: the compiler joins it to the folder before
    // QStringLiteral makes one string of both.
    return QStringLiteral(TAVREL_TEST_BUNDLE "/Contents/Resources/") + file;
}

// How much of a glyph's square is inked: filled icons ink much more than outlined ones.
int inkedPixels(const MIcon& icon)
{
    QImage image(icon.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the white ground is what makes the count below
    // depend on the icon alone.
    image.fill(Qt::white);
    QPainter painter(&image);
    MIcon::paint(painter, QRectF(QPointF(0, 0), icon.size()), icon.name(), icon.iconSize(), icon.fill(), Qt::black);
    painter.end();
    int inked = 0;
    // An edge pixel counts only when it is more than about half covered: black at 75% coverage
    // gives a grey near 64 and counts, at 25% a grey near 191 and does not.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return inked;
}

} // namespace

TEST(IconGlyphs, NamesMapToTheirCodePointsAndUnknownNamesStayText)
{
    // Pins the size of the table: adding or removing an icon means changing this number too.
    EXPECT_EQ(MaterialSymbols::codepoints().size(), 64);
    EXPECT_EQ(MaterialSymbols::glyph(QStringLiteral("coffee")), QString(QChar(0xEFEF)));
    EXPECT_EQ(MaterialSymbols::glyph(QStringLiteral("check_circle")), QString(QChar(0xF0BE)));
    EXPECT_EQ(MaterialSymbols::glyph(QStringLiteral("no_such_icon")), QStringLiteral("no_such_icon"));
    EXPECT_EQ(MaterialSymbols::glyph(QString()), QString());
}

TEST(IconGlyphs, OpticalSizeIsClampedAndTheOtherAxesPassThrough)
{
    using namespace MaterialSymbols;
    // Each pair is the size asked for and the optical size expected: 16 is raised to 20, 64 is
    // lowered to 48, and the limits 20 and 48 themselves stay as they are.
    const struct {
        qreal size;
        double opsz;
    } cases[] = {{16, 20}, {20, 20}, {32, 32}, {48, 48}, {64, 48}};
    for (const auto& c : cases)
        EXPECT_EQ(variations(c.size, false, 400).value(opticalSizeAxis), c.opsz) << c.size;
    EXPECT_EQ(variations(18, true, 400).value(fillAxis), 1.0);
    EXPECT_EQ(variations(18, false, 400).value(fillAxis), 0.0);
    EXPECT_EQ(variations(18, false, 250).value(weightAxis), 250.0);
}

// The table must agree with the font file the build ships, in both instances.
TEST(IconFontFile, EveryTableEntryHasAGlyphInBothShippedFonts)
{
    for (const QString& file : {MaterialSymbols::fontFile, MaterialSymbols::filledFontFile}) {
        SCOPED_TRACE(file.toStdString());
        // QRawFont loads the file itself, past QFontDatabase, so this works with no font
        // registered.
        const QRawFont raw(shippedFont(file), 24);
        ASSERT_TRUE(raw.isValid());
        // The cast selects the overload of supportsCharacter() that takes a whole code point.
        for (auto it = MaterialSymbols::codepoints().cbegin(); it != MaterialSymbols::codepoints().cend(); ++it)
            EXPECT_TRUE(raw.supportsCharacter(static_cast<uint>(*it))) << it.key().toStdString();
    }
    // The tests below tell the outlined face from the filled one by these family names, so the
    // files must carry exactly the names of the constants.
    EXPECT_EQ(QRawFont(shippedFont(MaterialSymbols::fontFile), 24).familyName(), MaterialSymbols::family);
    EXPECT_EQ(QRawFont(shippedFont(MaterialSymbols::filledFontFile), 24).familyName(), MaterialSymbols::filledFamily);
}

class IconFontTest : public ::testing::Test {
protected:
    void SetUp() override { QFontDatabase::removeAllApplicationFonts(); }
    void TearDown() override
    {
        QFontDatabase::removeAllApplicationFonts();
        // Restores the path even when an ASSERT has left the test early, because TearDown() still
        // runs then; later tests would otherwise look for fonts in a deleted folder.
        AppBundle::setPathForTesting(QStringLiteral(TAVREL_TEST_BUNDLE));
    }
};

TEST_F(IconFontTest, RegisteredFontGivesOutlinedAndFilledFaces)
{
    // SetUp() removes application fonts but not those installed on the system, so a machine that
    // has the family installed stops here.
    ASSERT_FALSE(MaterialSymbols::isAvailable());
    MaterialSymbols::registerFont();
    ASSERT_TRUE(MaterialSymbols::isAvailable());

    const std::optional<QFont> outlined = MaterialSymbols::font(16, false);
    const std::optional<QFont> filled = MaterialSymbols::font(16, true);
    // Both optionals are dereferenced below, so an empty one has to end the test here.
    ASSERT_TRUE(outlined && filled);
    EXPECT_EQ(outlined->family(), MaterialSymbols::family);
    EXPECT_EQ(filled->family(), MaterialSymbols::filledFamily);
    EXPECT_EQ(filled->pixelSize(), 16);
    EXPECT_TRUE(QFontMetrics(*filled).inFontUcs4(0xE034));

    // "pause" at 16, filled: the FILL=1 face inside a 16 x 16 frame.
    MIcon pause(QStringLiteral("pause"), 16, true);
    EXPECT_EQ(pause.size(), QSize(16, 16));
    EXPECT_TRUE(pause.usesIconFont());
    EXPECT_EQ(pause.drawnFont().family(), MaterialSymbols::filledFamily);
    EXPECT_EQ(pause.drawnText(), QString(QChar(0xE034)));

    MIcon ring(QStringLiteral("check_circle"), 32, false);
    MIcon disc(QStringLiteral("check_circle"), 32, true);
    WidgetShots::grab(&disc, QStringLiteral("icon-check-circle-filled"));
    // The product comes first, then the integer division: a ring of 101 pixels gives 303 / 2 =
    // 151, so the disc needs at least 152.
    EXPECT_GT(inkedPixels(disc), inkedPixels(ring) * 3 / 2);
}

// A name outside the table is drawn as its text, which the shipped fonts' ligatures must turn
// into the one icon glyph: "error" of the self-test and the push line, and every preset icon.
TEST_F(IconFontTest, NamesOutsideTheTableAreDrawnAsTheirIconThroughTheLigature)
{
    MaterialSymbols::registerFont();
    QStringList names{QStringLiteral("error")};
    names += UserPreset::icons();
    for (const bool fill : {false, true}) {
        const std::optional<QFont> font = MaterialSymbols::font(24, fill);
        ASSERT_TRUE(font);
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString() + (fill ? " filled" : ""));
            QTextLayout layout(MIcon::textFor(name, 24, fill), *font);
            layout.beginLayout();
            // Glyph runs come only from lines that were laid out; without this line the list below
            // would be empty.
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            // Without the ligature "error" would come out as five letter glyphs. The two size
            // checks also guard the index [0] used after them.
            ASSERT_EQ(runs.size(), 1);
            ASSERT_EQ(runs[0].glyphIndexes().size(), 1);
            const quint32 glyph = runs[0].glyphIndexes()[0];
            EXPECT_NE(glyph, 0u); // not the missing-glyph box
            // A glyph can exist and still be blank, so its outline is checked as well.
            EXPECT_FALSE(runs[0].rawFont().pathForGlyph(glyph).isEmpty());
        }
    }
    const QRawFont raw(shippedFont(MaterialSymbols::fontFile), 24);
    EXPECT_TRUE(raw.supportsCharacter(0xE000u)); // the error icon's own code point
    MIcon error(QStringLiteral("error"), 24, true);
    // The square has 24 x 24 = 576 pixels, so a little over a sixth of it must be dark.
    EXPECT_GT(inkedPixels(error), 100);
}

TEST_F(IconFontTest, TemplateImageIsAMaskOfTheGlyph)
{
    MaterialSymbols::registerFont();
    const std::optional<QIcon> icon = MaterialSymbols::templateImage(QStringLiteral("coffee"));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isMask());
    // value(0) gives an invalid size of -1 x -1 when the icon has no sizes, which fails the checks
    // below instead of reading past the list.
    const QSize size = icon->availableSizes().value(0);
    EXPECT_GE(size.width(), 16);
    EXPECT_GE(size.height(), 16);
}

TEST_F(IconFontTest, MissingFontFileLeavesDotsThatKeepTheLayout)
{
    QTemporaryDir emptyBundle;
    // Has to come before registerFont(), which then finds no font file under the new path.
    AppBundle::setPathForTesting(emptyBundle.path());
    MaterialSymbols::registerFont();
    EXPECT_FALSE(MaterialSymbols::isAvailable());
    EXPECT_FALSE(MaterialSymbols::font(16));
    EXPECT_FALSE(MaterialSymbols::templateImage(QStringLiteral("coffee")));

    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QList<MIcon*> icons;
    for (const qreal size : {16.0, 18.0, 20.0, 64.0}) {
        icons << new MIcon(QStringLiteral("coffee"), size);
        // The layout makes each icon a child of the row, which deletes them; the pointers in the
        // list are good only while the row lives.
        layout->addWidget(icons.back());
    }
    WidgetShots::grab(&row, QStringLiteral("icon-missing-font"));
    // The icons take 118 pixels and the three gaps 12, so the row is 130 wide and as high as its
    // tallest icon, 64.
    EXPECT_EQ(row.sizeHint(), QSize(16 + 18 + 20 + 64 + 3 * 4, 64));
    for (MIcon* icon : icons) {
        EXPECT_EQ(icon->drawnText(), QStringLiteral("•"));
        EXPECT_EQ(icon->size(), QSize(int(icon->iconSize()), int(icon->iconSize())));
        EXPECT_NE(icon->drawnFont().family(), MaterialSymbols::family);
    }
}

// A font of that family that is already there stays in use; ours is not added beside it.
TEST_F(IconFontTest, AlreadyInstalledFontIsNotRegisteredAgain)
{
    QTemporaryDir elsewhere;
    // The copy has another folder and file name, so only its family can show that the font is
    // already there.
    const QString copy = elsewhere.filePath(QStringLiteral("installed.ttf"));
    ASSERT_TRUE(QFile::copy(shippedFont(MaterialSymbols::fontFile), copy));
    const int installed = QFontDatabase::addApplicationFont(copy);
    ASSERT_GE(installed, 0);

    MaterialSymbols::registerFont();
    // Application font ids are handed out in order: the next one follows the installed font.
    const int next = QFontDatabase::addApplicationFont(shippedFont(MaterialSymbols::filledFontFile));
    // With the installed font at 0 this gives 1; a font added by registerFont() in between would
    // have pushed it to 2 or more.
    EXPECT_EQ(next, installed + 1);
    EXPECT_TRUE(MaterialSymbols::isAvailable());
}
