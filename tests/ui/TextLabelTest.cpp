#include "ui/TextLabel.h"
#include "ui/UIType.h"
#include "ui/WidgetShots.h"

namespace {

class TextLabelTest : public WidgetTest {};

} // namespace

// A line of body text takes 17 pixels and of note text 16, whatever the line box of the font that
// draws its Japanese glyphs; wrapped lines follow at the same step.
TEST_F(TextLabelTest, TextLinesTakeTheirFontsLineHeight)
{
    TextLabel body(QStringLiteral("何分スリープさせませんか Ag"), UIType::body());
    EXPECT_EQ(UIType::lineHeight(UIType::body()), 17);
    EXPECT_EQ(UIType::lineHeight(UIType::note()), 16);
    EXPECT_EQ(UIType::lineHeight(UIType::heading()), 19);
    EXPECT_EQ(body.sizeHint().height(), 17);
    TextLabel note(QStringLiteral("オフのときは、閉じるとスリープします。オフのときは、閉じるとスリープします。"),
                   UIType::note());
    note.setWrapping(true);
    const int oneLine = note.heightForWidth(2000);
    EXPECT_EQ(oneLine, 16);
    EXPECT_EQ(note.heightForWidth(200) % 16, 0);
    EXPECT_GT(note.heightForWidth(200), oneLine);
    const QImage image = WidgetShots::grab(&note, QStringLiteral("text-label-lines"), 200);
    // Ink reaches the last line and stays inside the label.
    bool inked = false;
    const QColor ground = image.pixelColor(0, 0);
    for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, image.height() - 6);
        inked = inked || (pixel.alpha() > 0 && pixel != ground);
    }
    EXPECT_TRUE(inked);
}

TEST_F(TextLabelTest, AnUnwrappedLabelIsAsWideAsItsText)
{
    TextLabel title(QStringLiteral("何分スリープさせませんか"), UIType::heading());
    EXPECT_GE(title.sizeHint().width(), QFontMetrics(UIType::heading()).horizontalAdvance(title.text()));
    EXPECT_EQ(title.sizeHint().height(), 19);
    TextLabel twoLines(QStringLiteral("一行目\n二行目"), UIType::body());
    EXPECT_EQ(twoLines.sizeHint().height(), 34);
}
