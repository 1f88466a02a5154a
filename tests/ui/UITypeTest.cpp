#include "ui/UIType.h"
#include "platform/SystemFonts.h"

#include <QFontInfo>
#include <QStringList>

#include <gtest/gtest.h>

// Every text is Japanese: its Latin letters and digits come from the same face as the kana, not
// from a Latin font with the Japanese face as a fallback, and the roles keep their sizes.
TEST(UITypeTest, TheRolesDrawEveryTextInTheDesktopsJapaneseFace)
{
    const QString japanese = SystemFonts::sansFamilyFor(QStringLiteral("ja"));
    ASSERT_FALSE(japanese.isEmpty());
    for (const QFont& font : {UIType::body(), UIType::heading(), UIType::clock(), UIType::system(11)}) {
        EXPECT_EQ(font.families().value(0), japanese);
        EXPECT_EQ(QFontInfo(font).family(), japanese);
    }
    EXPECT_EQ(UIType::body().pixelSize(), 14);
    EXPECT_EQ(UIType::clock().weight(), QFont::DemiBold);
}
