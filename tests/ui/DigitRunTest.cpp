#include "ui/DigitRun.h"

#include "ui/UIType.h"
#include "ui/WidgetShots.h"

namespace {

class DigitRunTest : public WidgetTest {};

} // namespace

// Where it puts a text together, it is exactly what shaping makes of it.
TEST_F(DigitRunTest, AClockTextIsWhatShapingMakesOfIt)
{
    for (const QFont& font : {UIType::clock(), UIType::note()}) {
        const DigitRun digits(font);
        for (const QString& text : {QStringLiteral("01:29:59"), QStringLiteral("100:00:00"), QStringLiteral("7")}) {
            SCOPED_TRACE(text.toStdString());
            const auto run = digits.run(text);
            if (!run)
                continue; // a font that kerns its digits is always shaped
            qreal ascent = 0;
            const QList<QGlyphRun> shaped = DigitRun::shaped(text, font, &ascent);
            ASSERT_EQ(shaped.size(), 1);
            EXPECT_EQ(run->glyphIndexes(), shaped.first().glyphIndexes());
            EXPECT_EQ(run->positions(), shaped.first().positions());
            EXPECT_EQ(digits.ascent(), ascent);
        }
        EXPECT_FALSE(digits.run(QStringLiteral("経過 1:05")));
        EXPECT_FALSE(digits.run(QStringLiteral("1.5")));
        EXPECT_FALSE(digits.run(QString()));
    }
}
