/*
 * Checks that ToolTip::plain keeps a text as typed once it is read as rich text, and that shown
 * tips wrap at a sensible width. The wording is tested by parsing the result as HTML, without a
 * window. The size is tested on a real tip, which appears through Qt and is looked up among the
 * top-level widgets.
 */
#include "ui/ToolTip.h"
#include "support/TestEnv.h"
#include "ui/WidgetShots.h"

#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

namespace {

class ToolTipTest : public WidgetTest {};

QLabel* shownTip()
{
    // Qt's tip window is a private class, so it is found by its class name and handled as the
    // QLabel it derives from. The result is null until a tip is visible, which is why callers wait
    // for it.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible())
            return qobject_cast<QLabel*>(w);
    }
    return nullptr;
}

QString shownText(const QString& tip)
{
    // Read as HTML, an unescaped <b> would vanish from the plain text and a bare line feed would
    // become a space.
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

} // namespace

TEST_F(ToolTipTest, TextStaysTextAndLineFeedsStay)
{
    // Qt takes an empty string as no tip; markup around nothing would no longer be empty.
    EXPECT_EQ(ToolTip::plain(QString()), QString());
    EXPECT_EQ(shownText(ToolTip::plain(QStringLiteral("<b>会議</b> & 発表"))), QStringLiteral("<b>会議</b> & 発表"));
    EXPECT_EQ(shownText(ToolTip::plain(QStringLiteral("一行目\n二行目"))), QStringLiteral("一行目\n二行目"));
}

// A long help text is as wide as an explanation, not a narrow column of broken words; a short one
// keeps one line.
TEST_F(ToolTipTest, TipsWrapAtTheWidthOfTheExplanations)
{
    QWidget anchor;
    anchor.resize(100, 40);
    anchor.show();
    const QString text =
        QStringLiteral("処理が終わったら終える・バッテリーで終える・電源アダプタや外部ディスプレイの接続時"
                       "だけスリープさせない");
    QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), ToolTip::plain(text), &anchor);
    ASSERT_TRUE(TestEnv::waitUntil([] { return shownTip() != nullptr; }));
    const QLabel* tip = shownTip();
    // The lower bound rules out a narrow column, the upper one a long text left on a single line.
    EXPECT_GE(tip->width(), 280);
    EXPECT_LE(tip->width(), 360);
    EXPECT_LE(tip->height(), 4 * tip->fontMetrics().height());
    QToolTip::hideText();

    const QString shortText = QStringLiteral("設定のウインドウのプリセットのタブを開きます");
    EXPECT_EQ(shownText(ToolTip::plain(shortText)), shortText);
    QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), ToolTip::plain(shortText), &anchor);
    ASSERT_TRUE(TestEnv::waitUntil([] { return shownTip() != nullptr; }));
    EXPECT_LE(shownTip()->height(), 2 * shownTip()->fontMetrics().height() + 8);
    QToolTip::hideText();
}
