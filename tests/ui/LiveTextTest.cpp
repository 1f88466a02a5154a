/*
 * Exercises LiveText, a text widget whose digits change often, through its size hint, its
 * accessible name and above all its pixels. Several tests follow one path: a widget is put on
 * screen, setText() gives it a new value, settle() lets the repaint happen, and the window's
 * content is compared with that of a fresh widget built with the same value. The images must be
 * equal pixel for pixel, so both widgets need the same font, ground and size. Other tests check
 * the shape of a value, in which the digits are replaced by one digit, and that a change within
 * the same shape causes no layout.
 */
#include "ui/LiveText.h"
#include "support/EventCounter.h"
#include "ui/Theme.h"
#include "ui/UIType.h"
#include "ui/WidgetShots.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

class LiveTextTest : public WidgetTest {};

// Hands every event of one object to a function.
class PaintSpy : public QObject {
public:
    PaintSpy(QObject* target, std::function<void(QObject*, QEvent*)> onEvent) : m_onEvent(std::move(onEvent))
    {
        // Qt drops the filter by itself when either object is destroyed, so the spy needs no
        // clean-up of its own.
        target->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        m_onEvent(watched, event);
        // False passes the event on, so the watched widget still paints as it would without the
        // spy.
        return false;
    }

private:
    // Called for events of every type, so the function has to pick out the ones it wants; what it
    // captures by reference must outlive the spy.
    std::function<void(QObject*, QEvent*)> m_onEvent;
};

// The text on its ground, shown at its size: what the screen holds.
QImage shown(LiveText& text)
{
    text.setGround(Theme::surface());
    // Values of one shape have the same hint, so the images of two such widgets have the same size
    // and can be compared.
    text.resize(text.sizeHint());
    text.show();
    // Showing only schedules the first paint; the grab below needs it done.
    WidgetShots::settle();
    // Reads what the window already holds. QWidget::grab() would paint the widget anew and so hide
    // old ink left behind by a partial repaint.
    return text.screen()->grabWindow(text.winId()).toImage();
}

} // namespace

TEST_F(LiveTextTest, ANewValueOfTheSameShapeAsksForNoLayout)
{
    QWidget box;
    auto* column = new QVBoxLayout(&box);
    auto* text = new LiveText(QStringLiteral("00:29:59"), UIType::clock(), Theme::ink());
    column->addWidget(text);
    WidgetShots::grab(&box, QStringLiteral("live-text"));
    const QSize hint = text->sizeHint();
    // Counting starts after the first grab, so the requests from building the box are left out. A
    // child whose size hint changes posts its request to the parent, which is why the box is
    // watched and not the text.
    const EventCounter requests(&box, QEvent::LayoutRequest);

    // Digits of any width fit the size of the widest.
    for (const char* value : {"00:29:58", "00:11:11", "00:00:00"}) {
        text->setText(QString::fromLatin1(value));
        WidgetShots::settle();
        EXPECT_EQ(text->text(), QString::fromLatin1(value));
        EXPECT_EQ(text->sizeHint(), hint) << value;
        // The text must fit the hint with its real digits too, since these may be narrower or
        // wider than one another.
        EXPECT_GE(hint.width(), text->fontMetrics().horizontalAdvance(text->text()));
    }
    EXPECT_EQ(requests.total(), 0);

    // A longer shape does ask, once.
    text->setText(QStringLiteral("100:00:00"));
    WidgetShots::settle();
    // The ninth character gives a new shape, 888:88:88 in place of 88:88:88, and so a wider hint.
    EXPECT_GT(text->sizeHint().width(), hint.width());
    EXPECT_EQ(requests.total(), 1);
    // The widget itself has grown, not just its hint: the layout has acted on the request.
    EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(text->text()));
}

TEST_F(LiveTextTest, ShapeReplacesOnlyTheDigitsZeroToNine)
{
    // The digits of 1:05 become 8:88, while the full-width ２ stays. QChar::isDigit() would accept
    // that one too, so it cannot be the test for what to replace.
    EXPECT_EQ(LiveText::shape(QStringLiteral("経過 1:05（全体 ２時間）"), QLatin1Char('8')),
              QStringLiteral("経過 8:88（全体 ２時間）"));
    const QFontMetrics metrics(UIType::note());
    const QChar widest = LiveText::widestDigit(metrics);
    for (char digit = '0'; digit <= '9'; ++digit)
        EXPECT_LE(metrics.horizontalAdvance(QLatin1Char(digit)), metrics.horizontalAdvance(widest));
}

TEST_F(LiveTextTest, OnItsGroundItPaintsEveryPixelItself)
{
    LiveText text(QStringLiteral("12:34"), UIType::note(), Theme::ink());
    text.setGround(Theme::surface());
    // With this attribute Qt does not clear the widget before a paint, so a pixel that LiveText
    // left out would keep whatever was there before.
    EXPECT_TRUE(text.testAttribute(Qt::WA_OpaquePaintEvent));
    const QImage image = WidgetShots::grab(&text, QStringLiteral("live-text-ground"));
    // Opposite corners lie outside the glyphs, so they show whether the ground reaches the edges
    // of the widget.
    EXPECT_EQ(image.pixelColor(0, 0), Theme::surface().now());
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), Theme::surface().now());
}

TEST_F(LiveTextTest, AssistiveTechnologyReadsTheCurrentText)
{
    LiveText text(QStringLiteral("00:10:00"), UIType::clock(), Theme::ink());
    // The interface is fetched once, before the text changes, and must still give the new text
    // afterwards; a name stored when it was created would fail.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&text);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    text.setText(QStringLiteral("00:09:59"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("00:09:59"));
}

// The glyphs kept between paints, the words shaped apart from the numbers, land where drawing the
// text would put them, also for a line whose Japanese comes from a fallback font.
TEST_F(LiveTextTest, KeptGlyphsPaintWhatTheTextPaints)
{
    // The lines mix a bare clock, numbers between Japanese words, a line that begins with a long
    // run of words, and Latin text with AV, a pair that many fonts kern.
    const QString values[] = {
        QStringLiteral("01:29:59"),
        QStringLiteral("経過 1:05（全体 2時間）"),
        QStringLiteral("経過 00:00:07（全体 15分）"),
        QStringLiteral("このアプリが終わるまで続けます · 経過 1:02:03"),
        QStringLiteral("Tue 3 Mar 12:30, AV 7"),
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        LiveText text(value, UIType::clock(), Theme::ink());
        text.setGround(Theme::surface());
        // Six pixels more than the hint make the text's vertical centring part of the comparison.
        text.resize(text.sizeHint() + QSize(0, 6));
        const QImage kept = WidgetShots::grab(&text, QStringLiteral("live-text-kept"));

        QImage drawn(kept.size(), kept.format());
        // Set before the painter starts, so that it works in the same logical coordinates as the
        // widget on a high-density screen too.
        drawn.setDevicePixelRatio(kept.devicePixelRatio());
        QPainter painter(&drawn);
        painter.fillRect(text.rect(), Theme::surface().now());
        painter.setPen(Theme::ink().now());
        painter.setFont(text.font());
        const QFontMetrics metrics(text.font());
        // With a QPointF, drawText() takes the baseline, not the top. In a widget 26 high, a font
        // of height 20 and ascent 16 has its baseline at (26 - 20) / 2 + 16 = 19; dividing by 2.0
        // keeps a half pixel.
        painter.drawText(QPointF(0, (text.height() - metrics.height()) / 2.0 + metrics.ascent()), value);
        painter.end();
        EXPECT_EQ(kept.convertToFormat(QImage::Format_ARGB32), drawn.convertToFormat(QImage::Format_ARGB32));

        text.setText(QStringLiteral("00:00:01")); // a new value is shaped anew
        EXPECT_NE(WidgetShots::grab(&text, QStringLiteral("live-text-kept")), kept);
    }
}

// A clock that moves by a second paints only the digits that changed, and the screen then holds
// what painting the whole new value gives; also in a line of words around the numbers.
TEST_F(LiveTextTest, ASecondLaterOnlyTheChangedDigitsArePainted)
{
    // From 01:29:59 to 01:29:58 one digit changes, so less than a third of the width may be
    // painted. From 01:30:00 to 01:29:59 four change, from the fourth character to the last, so
    // the part need only be narrower than the whole.
    const struct {
        const QFont& font;
        QString before;
        QString after;
        int shareOfWidth; // the painted part is narrower than the width divided by this
    } steps[] = {
        {UIType::clock(), QStringLiteral("01:29:59"), QStringLiteral("01:29:58"), 3},
        {UIType::clock(), QStringLiteral("01:30:00"), QStringLiteral("01:29:59"), 1},
        {UIType::note(), QStringLiteral("経過 0:00:41（全体 30分）"), QStringLiteral("経過 0:00:42（全体 30分）"), 3},
        {UIType::note(), QStringLiteral("経過 0:09:59（全体 2時間）"), QStringLiteral("経過 0:10:00（全体 2時間）"), 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.after.toStdString());
        LiveText ticking(step.before, step.font, Theme::ink());
        shown(ticking);
        QRegion painted;
        // Adds up the regions of all paint events, since one change may be painted in more than
        // one of them.
        const auto capture = [&painted](QObject*, QEvent* event) {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
        };
        // Installed after shown(), so the first paint of the whole widget is not counted.
        PaintSpy spy(&ticking, capture);
        ticking.setText(step.after);
        WidgetShots::settle();
        // An empty region has width 0 and would pass the next check although nothing was painted.
        ASSERT_FALSE(painted.isEmpty());
        EXPECT_LT(painted.boundingRect().width(), ticking.width() / step.shareOfWidth);
        const QImage after = ticking.screen()->grabWindow(ticking.winId()).toImage();

        LiveText fresh(step.after, step.font, Theme::ink());
        EXPECT_EQ(after, shown(fresh));
    }
}

TEST_F(LiveTextTest, HasShapeAgreesWithShape)
{
    // Each of the 4 values meets each of the 5 shapes. "00:29:59" has the shape "88:88:88" but not
    // "88:88:8", which differs only in length, and the empty value has only the empty shape.
    for (const char* text : {"", "00:29:59", "経過 1:05（全体 ２時間）", "9"})
        for (const char* other : {"", "88:88:88", "経過 8:88（全体 ２時間）", "8", "88:88:8"}) {
            const QString value = QString::fromUtf8(text);
            const QString shaped = QString::fromUtf8(other);
            EXPECT_EQ(LiveText::hasShape(value, shaped, QLatin1Char('8')),
                      LiveText::shape(value, QLatin1Char('8')) == shaped)
                << text << " / " << other;
        }
}

// Second after second, in both appearances, the digits repainted alone leave the screen as painting
// the whole new value does.
TEST_F(LiveTextTest, ManySecondsOfRepaintedDigitsLookLikeWholeRepaints)
{
    const struct {
        const QFont& font;
        const char* form;
    } lines[] = {{UIType::clock(), "00:%1:%2"}, {UIType::note(), "経過 00:%1:%2（全体 30分）"}};
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        AppearanceState::shared().setAppearance(appearance);
        for (const auto& line : lines) {
            // Makes a clock from a count of seconds: 605 gives 605 / 60 = 10 and 605 % 60 = 5,
            // padded to two digits each, so "00:10:05".
            const auto value = [&line](int second) {
                return QString::fromUtf8(line.form)
                    .arg(second / 60, 2, 10, QLatin1Char('0'))
                    .arg(second % 60, 2, 10, QLatin1Char('0'));
            };
            LiveText ticking(value(605), line.font, Theme::ink());
            shown(ticking);
            // The same widget goes through all 20 steps, so ink left by one repaint would still
            // show in later ones. The step from 600 to 599, 00:10:00 to 00:09:59, changes four
            // digits at once.
            for (int second = 604; second >= 585; --second) {
                SCOPED_TRACE(value(second).toStdString());
                ticking.setText(value(second));
                WidgetShots::settle();
                LiveText fresh(value(second), line.font, Theme::ink());
                ASSERT_EQ(ticking.screen()->grabWindow(ticking.winId()).toImage(), shown(fresh));
            }
        }
    }
}

// Each digit turning into each other one leaves no ink of the old digit, wherever the two differ.
TEST_F(LiveTextTest, EveryChangeOfTheLastDigitLooksLikeAWholeRepaint)
{
    // Taking their addresses needs clock() and note() to return references to fonts that last, not
    // temporaries.
    for (const QFont* font : {&UIType::clock(), &UIType::note()}) {
        for (int from = 0; from <= 9; ++from) {
            const auto value = [](int digit) { return QStringLiteral("00:14:1") + QString::number(digit); };
            LiveText ticking(value(from), *font, Theme::ink());
            shown(ticking);
            for (int to = 0; to <= 9; ++to) {
                if (to == from)
                    continue;
                SCOPED_TRACE(value(from).toStdString() + " > " + value(to).toStdString());
                // The round before left another digit on screen, so the starting one is put back
                // first.
                ticking.setText(value(from));
                // Without this the two calls could end in a single paint, and the change from one
                // digit to the other would never be drawn.
                WidgetShots::settle();
                ticking.setText(value(to));
                WidgetShots::settle();
                LiveText fresh(value(to), *font, Theme::ink());
                ASSERT_EQ(ticking.screen()->grabWindow(ticking.winId()).toImage(), shown(fresh));
            }
        }
    }
}

// Rendered by a painter onto an image, a new value's digits are the same pixels as the window holds.
TEST_F(LiveTextTest, APainterOntoAnImagePaintsWhatTheWindowHolds)
{
    for (const QFont* font : {&UIType::clock(), &UIType::note()}) {
        LiveText ticking(QStringLiteral("00:14:17"), *font, Theme::ink());
        shown(ticking);
        ticking.setText(QStringLiteral("00:14:16"));
        WidgetShots::settle();
        const QImage screen = ticking.screen()->grabWindow(ticking.winId()).toImage();
        // The last digit only, as a second repaints it.
        const QRect part(ticking.width() * 5 / 6, 0, ticking.width() - ticking.width() * 5 / 6, ticking.height());
        QImage image(ticking.size(), QImage::Format_ARGB32_Premultiplied);
        // Red marks what render() leaves unpainted: such a pixel would differ from the screen
        // below.
        image.fill(Qt::red);
        QPainter painter(&image);
        // render() puts the top left corner of the region at the given offset, so the part's own
        // corner keeps it in place. For a widget 96 wide, the part covers columns 80 to 95.
        ticking.render(&painter, part.topLeft(), QRegion(part));
        painter.end();
        EXPECT_EQ(image.copy(part).convertToFormat(QImage::Format_ARGB32),
                  screen.copy(part).convertToFormat(QImage::Format_ARGB32));
    }
}

// Inside a window, away from its corner, the repainted digits land where the text stands.
TEST_F(LiveTextTest, RepaintedDigitsLandWhereTheTextStandsInItsWindow)
{
    const auto window = [](LiveText*& text, const QString& value) {
        auto box = std::make_unique<QWidget>();
        box->setAutoFillBackground(true);
        // The box owns the text, so the pointer handed out through the reference is good only as
        // long as the caller keeps the returned box.
        text = new LiveText(value, UIType::clock(), Theme::ink(), box.get());
        text->setGround(Theme::surface());
        text->setGeometry(QRect(QPoint(37, 23), text->sizeHint()));
        // right() is the last column, x + width - 1: a text 100 wide at 37 ends at 136, so the box
        // is 156 wide and 19 columns stay free beside the text.
        box->resize(text->geometry().right() + 20, text->geometry().bottom() + 12);
        box->show();
        WidgetShots::settle();
        return box;
    };
    LiveText* ticking = nullptr;
    const auto box = window(ticking, QStringLiteral("00:14:17"));
    // The first two steps change one digit; the last, from 00:14:15 to 00:13:59, changes three, on
    // both sides of a colon.
    for (const QString& value : {QStringLiteral("00:14:16"), QStringLiteral("00:14:15"), QStringLiteral("00:13:59")}) {
        SCOPED_TRACE(value.toStdString());
        ticking->setText(value);
        WidgetShots::settle();
        LiveText* fresh = nullptr;
        const auto other = window(fresh, value);
        // Whole windows are compared, so digits painted at an offset from the text would show up
        // in the box around it as well.
        ASSERT_EQ(box->screen()->grabWindow(box->winId()).toImage(),
                  other->screen()->grabWindow(other->winId()).toImage());
    }
}
