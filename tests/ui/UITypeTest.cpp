#include "ui/UIType.h"
#include "platform/AppBundle.h"
#include "platform/SystemFonts.h"

#include <QFontInfo>
#include <QStringList>

#include <gtest/gtest.h>

// Every text is Japanese: its Latin letters and digits come from the same face as the kana (or the
// application's cut of it, which the build makes where it finds the face), not from a Latin font
// with the Japanese face as a fallback, and the roles keep their sizes.
TEST(UITypeTest, TheRolesDrawEveryTextInTheDesktopsJapaneseFace)
{
    const QString japanese = SystemFonts::sansFamilyFor(QStringLiteral("ja"));
    ASSERT_FALSE(japanese.isEmpty());
    // Asking for the families registers the cut again where another test removed the application's
    // fonts; the build makes it where it finds the desktop's Japanese faces.
    const bool cut =
        UIType::families(AppBundle::resourcesPath() + QStringLiteral("/Fonts"), japanese, QString()).value(0) ==
        UIType::subsetFamily;
    const QStringList expected = cut ? QStringList{UIType::subsetFamily, japanese} : QStringList{japanese};
    for (const QFont& font : {UIType::body(), UIType::heading(), UIType::clock(), UIType::system(11)}) {
        EXPECT_EQ(font.families().mid(0, expected.size()), expected);
        EXPECT_EQ(QFontInfo(font).family(), expected.first());
    }
    EXPECT_EQ(UIType::body().pixelSize(), 14);
    EXPECT_EQ(UIType::clock().weight(), QFont::DemiBold);
}
