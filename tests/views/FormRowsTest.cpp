/*
 * Checks the size, position, font and colour of the small widgets that forms are built from:
 * section title, field row, note, info tip and caution line. They need no model, so the tests
 * create them directly, let WidgetShots::grab() lay them out and then read their geometry. The
 * expected positions are sums of paddings and gaps, while text heights come from font metrics, so
 * they do not depend on the installed font.
 */
#include "ui/MIcon.h"
#include "ui/Popover.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "ui/WidgetShots.h"
#include "views/CautionLine.h"
#include "views/FieldNote.h"
#include "views/FieldRow.h"
#include "views/InfoTip.h"
#include "views/SectionTitle.h"

#include <QFontMetrics>
#include <QTest>
#include <QVBoxLayout>

namespace {

class FormRowsTest : public WidgetTest {};

// The widget has no parent, so the row or note it is given to has to take it over. It also has no
// layout, which makes its sizeHint() invalid; tests must read size() instead.
QWidget* fixed(int width, int height)
{
    auto* w = new QWidget;
    w->setFixedSize(width, height);
    return w;
}

} // namespace

TEST_F(FormRowsTest, SectionTitleWithoutNoteIsOnlyItsTitle)
{
    SectionTitle bare(QStringLiteral("別の決め方"));
    SectionTitle noted(QStringLiteral("何分スリープさせませんか"), QStringLiteral("⌘1〜⌘9"));
    WidgetShots::grab(&bare, QStringLiteral("section-title"));
    WidgetShots::grab(&noted, QStringLiteral("section-title-note"));
    EXPECT_EQ(bare.note(), nullptr);
    // Without a note no gap is left behind: the widget is exactly as wide as its title.
    EXPECT_EQ(bare.width(), bare.title()->width());
    EXPECT_EQ(bare.title()->font(), UIType::heading());
    ASSERT_NE(noted.note(), nullptr);
    EXPECT_EQ(noted.note()->x(), noted.title()->geometry().right() + 1 + 10);
    EXPECT_EQ(noted.note()->color(), Theme::sub());
    // One baseline: the smaller note starts lower by the difference of the ascents.
    const int titleBaseline = noted.title()->y() + QFontMetrics(UIType::heading()).ascent();
    const int noteBaseline =
        noted.note()->y() + noted.note()->contentsMargins().top() + QFontMetrics(UIType::note()).ascent();
    EXPECT_EQ(titleBaseline, noteBaseline);
}

TEST_F(FormRowsTest, RowsOfOneLabelWidthLineTheirContentsUp)
{
    QWidget form;
    auto* column = new QVBoxLayout(&form);
    column->setContentsMargins(0, 0, 0, 0);
    auto* a = new FieldRow(QStringLiteral("ディスプレイ"), 112, fixed(200, 20));
    auto* b = new FieldRow(QStringLiteral("とても長いラベルの行です"), 112,
                           new TextLabel(QStringLiteral("内容"), UIType::body()));
    // An empty label must still take its 112 pixels, or the content of this row would slide to the
    // left.
    auto* c = new FieldRow(QString(), 112, new TextLabel(QStringLiteral("空のラベルの行"), UIType::body()));
    auto* note = new FieldNote(112, fixed(100, 12));
    for (QWidget* w :
         {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(c), static_cast<QWidget*>(note)})
        column->addWidget(w);
    // 600 is more than the rows need, so the spare width would show up if a row stretched its
    // content.
    form.resize(600, form.sizeHint().height());
    WidgetShots::grab(&form, QStringLiteral("field-rows"));

    for (FieldRow* row : {a, b, c}) {
        EXPECT_EQ(row->label()->width(), 112);
        // 112 for the label and a gap of 14 put the content at 126, the same for short, long and
        // empty labels.
        EXPECT_EQ(row->content()->x(), 126);
        EXPECT_GE(row->height(), 32);
        // The content keeps its ideal width beside the label column.
        const QSize ideal = row->content()->sizeHint().isValid() ? row->content()->sizeHint() : row->content()->size();
        EXPECT_EQ(row->content()->width(), ideal.width());
    }
    // The content is centred: in a row 32 high, 20 pixels of content start at 6.
    EXPECT_EQ(a->content()->y(), (a->height() - 20) / 2);
    EXPECT_EQ(note->content()->x(), 126);
}

TEST_F(FormRowsTest, InfoTipShowsItsParagraphsInA320PixelColumnAndToggles)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tip = new InfoTip(QStringLiteral(
        "一段落目の説明です。\n\n二段落目はもう少し長い説明で、幅が足りなければ折り返して、何行にもなります。"
        "さらに続けて、三行目に届くように書いておきます。"));
    layout->addWidget(tip);
    WidgetShots::grab(&window, QStringLiteral("info-tip"));
    EXPECT_EQ(tip->size(), QSize(18, 18));
    EXPECT_EQ(tip->accessibleName(), QStringLiteral("説明を見る"));
    EXPECT_FALSE(tip->isShown());

    QTest::mouseClick(tip, Qt::LeftButton);
    ASSERT_TRUE(tip->isShown());
    auto* text = tip->popover()->findChild<TextLabel*>();
    ASSERT_NE(text, nullptr);
    WidgetShots::grab(tip->popover(), QStringLiteral("info-tip-popover"));
    EXPECT_EQ(text->width(), 320);
    EXPECT_EQ(text->text(), tip->explanation());
    // The first paragraph and the blank line take two line heights, so more than four means that
    // the second paragraph wraps over more than two lines.
    EXPECT_GT(text->height(), 4 * QFontMetrics(UIType::note()).height());
    EXPECT_EQ(tip->popover()->width(), 320 + 2 * 14 + 2);

    // A click on the button again closes it and does not open it anew.
    QTest::mouseClick(tip, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip->isShown(); }));
    // Closed once is not enough: the same click could still open the popover again from a pending
    // event. Settling lets such an event arrive before the second check.
    WidgetShots::settle();
    EXPECT_FALSE(tip->isShown());
}

TEST_F(FormRowsTest, LongCautionLineWrapsWithTheIconOnTheFirstLine)
{
    CautionLine caution(QStringLiteral("カバンなど熱のこもる場所に入れないでください。長い文は折り返して何行にもなりま"
                                       "すが、アイコンは一行目に残ります。"));
    // A width of 240 is too narrow for the sentence and forces it to wrap.
    WidgetShots::grab(&caution, QStringLiteral("caution-line"), 240);
    const auto* icon = caution.findChild<MIcon*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->name(), QStringLiteral("warning"));
    EXPECT_TRUE(icon->fill());
    EXPECT_EQ(caution.label()->color(), Theme::pause());
    const int line = QFontMetrics(UIType::note()).height();
    EXPECT_GT(caution.label()->height(), 2 * line);
    const int iconTop = icon->mapTo(&caution, QPoint(0, 0)).y();
    // The icon starts within the first line's height; centred on the whole text, which is over two
    // lines high, it could sit lower.
    EXPECT_LT(iconTop, line);
    // The text starts after the icon's 16 pixels and a gap of 6.
    EXPECT_EQ(caution.label()->x(), icon->mapTo(&caution, QPoint(0, 0)).x() + 16 + 6);
}
