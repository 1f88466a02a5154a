/*
 * Checks the colours and fonts of the interface, and that living widgets follow a change of
 * appearance. The tables compare each colour's light and dark members, with RGB and alpha apart,
 * and each font role's pixel size and weight. The last tests switch the shared AppearanceState
 * while a widget exists and then read its pixels or palette. That state outlives a test, so they
 * build on WidgetTest, which sets the light appearance before each one.
 */
#include "ui/Theme.h"
#include "ui/AppearanceState.h"
#include "ui/Themed.h"
#include "ui/UIType.h"
#include "ui/WidgetShots.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// One expected colour. It holds the accessor and not the pair, so the pair is fetched inside the
// loop, where a failure is traced to its name.
struct ColorRow {
    const char* name;
    const ColorPair& (*pair)();
    quint32 light;
    qreal lightAlpha;
    quint32 dark;
    qreal darkAlpha;
};

quint32 rgbOf(const QColor& color)
{
    // QColor::rgb() fills the top byte with FF whatever the alpha. Masking it lets 0xFF1F2226
    // compare equal to 0x1F2226, and means that alpha has to be checked on its own.
    return color.rgb() & 0xFFFFFF;
}

} // namespace

TEST(ColorHelpers, HexGivesTheComponentsAndIgnoresTheHighBits)
{
    // The bytes 2C, 4A and 6B are 44, 74 and 107. An FF above them must change neither these nor
    // the full opacity.
    for (const quint32 hex : {0x2C4A6Bu, 0xFF2C4A6Bu}) {
        const QColor color = hexColor(hex);
        EXPECT_EQ(color.red(), 44);
        EXPECT_EQ(color.green(), 74);
        EXPECT_EQ(color.blue(), 107);
        EXPECT_DOUBLE_EQ(color.alphaF(), 1.0);
    }
    // QColor keeps alpha as an integer, so 0.07 comes back slightly rounded and needs a tolerance.
    EXPECT_NEAR(hexColor(0xFFFFFF, 0.07).alphaF(), 0.07, 1e-3);
}

TEST(ColorHelpers, PairDrawsTheDarkMemberOnlyInTheDarkAppearance)
{
    const ColorPair pair = ColorPair::pair(hexColor(0x111111), hexColor(0xEEEEEE));
    EXPECT_EQ(rgbOf(pair.resolve(Appearance::light)), 0x111111u);
    EXPECT_EQ(rgbOf(pair.resolve(Appearance::dark)), 0xEEEEEEu);
    // No best match draws the light member.
    EXPECT_EQ(rgbOf(pair.resolve(std::nullopt)), 0x111111u);
}

TEST(Theme, EveryColourIsItsLightAndDarkPair)
{
    // The soft colours are not all built alike: accentSoft is translucent in both members, while
    // runSoft, pauseSoft and stopSoft are opaque in light and a thin layer of their strong colour
    // in dark.
    const ColorRow rows[] = {
        {"ground", &Theme::ground, 0xFFFFFF, 1, 0x1F2226, 1},
        {"groundNS", &Theme::groundNS, 0xFFFFFF, 1, 0x1F2226, 1},
        {"surface", &Theme::surface, 0xF1F2F4, 1, 0x2A2E33, 1},
        {"hover", &Theme::hover, 0xE6E8EB, 1, 0x343940, 1},
        {"line", &Theme::line, 0xD9DCE0, 1, 0x3D434A, 1},
        {"ink", &Theme::ink, 0x1D2329, 1, 0xE8EAED, 1},
        {"sub", &Theme::sub, 0x5D6670, 1, 0xA7AFB8, 1},
        {"accent", &Theme::accent, 0x2C4A6B, 1, 0x9DB8D3, 1},
        {"accentInk", &Theme::accentInk, 0xFFFFFF, 1, 0x12202E, 1},
        {"accentSoft", &Theme::accentSoft, 0x2C4A6B, 0.07, 0x9DB8D3, 0.14},
        {"run", &Theme::run, 0x2B7A56, 1, 0x72C99D, 1},
        {"runSoft", &Theme::runSoft, 0xE4F2EA, 1, 0x72C99D, 0.14},
        {"pause", &Theme::pause, 0x8A6000, 1, 0xE0B452, 1},
        {"pauseSoft", &Theme::pauseSoft, 0xFBF0D6, 1, 0xE0B452, 0.14},
        {"stop", &Theme::stop, 0xA33D3D, 1, 0xE59292, 1},
        {"stopSoft", &Theme::stopSoft, 0xF7E5E5, 1, 0xE59292, 0.12},
    };
    for (const ColorRow& row : rows) {
        SCOPED_TRACE(row.name);
        const ColorPair& pair = row.pair();
        EXPECT_EQ(rgbOf(pair.light), row.light);
        // This is what tells accentSoft from accent, as both have the RGB values 2C4A6B and
        // 9DB8D3.
        EXPECT_NEAR(pair.light.alphaF(), row.lightAlpha, 1e-3);
        EXPECT_EQ(rgbOf(pair.dark), row.dark);
        EXPECT_NEAR(pair.dark.alphaF(), row.darkAlpha, 1e-3);
    }
    EXPECT_EQ(Theme::radius, 6);
}

TEST(UIType, RolesHaveTheirPixelSizesAndWeights)
{
    const struct {
        const char* name;
        const QFont& font;
        int size;
        QFont::Weight weight;
    } roles[] = {
        {"heading", UIType::heading(), 16, QFont::DemiBold},       {"body", UIType::body(), 14, QFont::Normal},
        {"bodyBold", UIType::bodyBold(), 14, QFont::DemiBold},     {"note", UIType::note(), 13, QFont::Normal},
        {"title", UIType::title(), 17, QFont::DemiBold},           {"clock", UIType::clock(), 64, QFont::DemiBold},
        {"clockSmall", UIType::clockSmall(), 32, QFont::DemiBold},
    };
    for (const auto& role : roles) {
        SCOPED_TRACE(role.name);
        // pixelSize() gives -1 for a font sized in points, so this also holds the roles to pixel
        // sizes.
        EXPECT_EQ(role.font.pixelSize(), role.size);
        EXPECT_EQ(role.font.weight(), role.weight);
    }
}

class AppearanceTest : public WidgetTest {};

// The window's ground and a themed label follow the appearance without being rebuilt.
TEST_F(AppearanceTest, SwitchingTheAppearanceRepaintsWithoutRebuilding)
{
    // Set before the window is built, so the first grab shows a widget made in the dark appearance
    // and the second one that lived through a change.
    AppearanceState::shared().setAppearance(Appearance::dark);
    QWidget window;
    window.setAutoFillBackground(true);
    auto* label = new QLabel(QStringLiteral("ラベル"), &window);
    Themed::setForeground(label, Theme::sub());
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(label);
    window.resize(120, 60);

    const QImage dark = WidgetShots::grab(&window, QStringLiteral("appearance-dark"));
    // The point lies near the corner, away from the label's text, so it shows the window's ground.
    EXPECT_EQ(dark.pixelColor(2, 2).rgb() & 0xFFFFFF, 0x1F2226u);
    EXPECT_EQ(rgbOf(label->palette().color(QPalette::WindowText)), 0xA7AFB8u);

    // The window and label are the same objects as before; their new colours can come from nothing
    // but the change of appearance.
    AppearanceState::shared().setAppearance(Appearance::light);
    const QImage light = WidgetShots::grab(&window, QStringLiteral("appearance-light"));
    EXPECT_EQ(light.pixelColor(2, 2).rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(rgbOf(label->palette().color(QPalette::WindowText)), 0x5D6670u);
}

TEST_F(AppearanceTest, ThemedColourWithOpacityKeepsItsAlphaAcrossChanges)
{
    QLabel label;
    // The opacity multiplies the alpha of the member in use: 0.07 × 0.5 = 0.035 in light and 0.14
    // × 0.5 = 0.07 in dark.
    Themed::setColor(&label, QPalette::WindowText, Theme::accentSoft(), 0.5);
    EXPECT_NEAR(label.palette().color(QPalette::WindowText).alphaF(), 0.035, 1e-2);
    AppearanceState::shared().setAppearance(Appearance::dark);
    EXPECT_NEAR(label.palette().color(QPalette::WindowText).alphaF(), 0.07, 1e-2);
    // The dark alpha of 0.07 equals the light member's alpha before the opacity, so the RGB check
    // is needed to show that the member changed.
    EXPECT_EQ(rgbOf(label.palette().color(QPalette::WindowText)), 0x9DB8D3u);
}
