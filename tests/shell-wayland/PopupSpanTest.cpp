// On weston a popup is granted the place it asks for, and the application does not know where its
// window lies: the popups stay inside their window, and a submenu beside its item.
#include "WaylandWindowTest.h"

#include "presets/HistoryButton.h"
#include "ui/ActionButton.h"
#include "ui/ConditionsField.h"
#include "ui/Popover.h"
#include "ui/PopupSpan.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The helpers compare popups and windows in the coordinates Qt itself uses. These need not be the
// real place on the output, but popup and window share them, so inside and beside can be judged.
class PopupSpanTest : public WaylandWindowTest {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        WaylandWindowTest::SetUp();
    }

    static HistoryEntry finished(qint64 seconds)
    {
        HistoryEntry entry;
        // The start lies a minute further back than the run lasted: with 1800 seconds it is 1860
        // seconds ago, so the run ended 60 seconds ago.
        entry.startedAt = QDateTime::currentDateTimeUtc().addSecs(-seconds - 60);
        entry.spec.durationKey = QStringLiteral("30");
        entry.guardedSeconds = seconds;
        entry.reason = QStringLiteral("timeup");
        return entry;
    }

    // Checks the horizontal extent only. QRect::right() is the last column inside, so a popup
    // flush with the window's edge passes: both end at 399 in a window 400 wide at 0.
    static void expectInside(const QWidget& popup, const QWidget& window)
    {
        EXPECT_GE(popup.geometry().left(), window.geometry().left());
        EXPECT_LE(popup.geometry().right(), window.geometry().right());
    }

    // Kept apart from the width, as not every test expects a popup to fit the window's height.
    static void expectInsideHeight(const QWidget& popup, const QWidget& window)
    {
        EXPECT_GE(popup.geometry().top(), window.geometry().top());
        EXPECT_LE(popup.geometry().bottom(), window.geometry().bottom());
    }

    // The geometry() of a child is relative to its parent, so it has to be mapped before it can be
    // compared with a popup's.
    static QRect globalRect(const QWidget& widget) { return {widget.mapToGlobal(QPoint(0, 0)), widget.size()}; }

    // A window of the given size with a button at the given place.
    static QPushButton* windowWithButton(QWidget& window, QSize size, QRect button)
    {
        window.setFixedSize(size);
        auto* control = new QPushButton(QStringLiteral("▾"), &window);
        control->setGeometry(button);
        window.show();
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return control;
    }

    static void fill(QMenu& menu, int items)
    {
        for (int i = 0; i < items; ++i)
            menu.addAction(QStringLiteral("%1分").arg((i + 1) * 5));
    }
};

} // namespace

TEST_F(PopupSpanTest, TheHistoryPopoverStaysInsideTheMainWindow)
{
    MainWindow& window = showWindow({finished(1800), finished(600)});
    auto* button = window.findChild<HistoryButton*>();
    ASSERT_NE(button, nullptr);
    button->click();
    auto* popover = button->findChild<Popover*>();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    // A popover wider than the window could not stay inside, and the check below would then say
    // nothing about its placing.
    ASSERT_LT(popover->width(), window.width());
    // Centred under the button it would reach past the window's right edge.
    ASSERT_GT(button->mapTo(&window, button->rect().center()).x() + popover->width() / 2, window.width());
    expectInside(*popover, window);
    EXPECT_GT(popover->y(), button->mapToGlobal(QPoint(0, 0)).y()) << "still below the button";
}

TEST_F(PopupSpanTest, AMenuOpenedAtTheWindowsRightEdgeStaysInside)
{
    // Needed before the menu opens: this test uses a plain QMenu, which knows nothing of the
    // window's edges on its own.
    PopupSpan::watchApplication();
    QWidget window;
    window.setFixedSize(400, 200);
    auto* button = new QPushButton(QStringLiteral("▾"), &window);
    // The button ends at 360 + 40 = 400, flush with the window's right edge.
    button->setGeometry(360, 10, 40, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenu menu(button);
    for (const QString& text : {QStringLiteral("操作がないまま、この時間がたったら"), QStringLiteral("10分")})
        menu.addAction(text);
    menu.popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Makes sure the case is a real one: a menu left where it was asked for, at x 360, would cross
    // the edge at 400.
    ASSERT_GT(button->x() + menu.width(), window.width());
    expectInside(menu, window);
    // Settles while the menu and its window still exist; both are destroyed at the end of the
    // test.
    WaylandFrames::settle();
}

TEST_F(PopupSpanTest, TheConditionsPopoverOpensAboveAnAnchorNearTheWindowsBottomOrAtTheWindowsTop)
{
    // Outlives the fields of both rounds, whose functions read and write it by reference.
    RunConditions conditions;
    const struct {
        int height;
        bool above;
    } cases[] = {{480, true}, {300, false}};
    for (const auto& c : cases) {
        QWidget window;
        window.setFixedSize(520, c.height);
        auto* field =
            new ConditionsField({[&] { return conditions; }, [&](const RunConditions& r) { conditions = r; }}, &window);
        // The field is 36 high and starts 50 above the bottom, which leaves 14 below it in both
        // windows. Above it there are 430 in the tall window and 250 in the short one, and that
        // difference decides the case.
        field->setGeometry(20, c.height - 50, 480, 36);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(field->changeButton(), Qt::LeftButton);
        auto* popover = field->changeButton()->findChild<Popover*>();
        ASSERT_NE(popover, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
        const QRect button = globalRect(*field->changeButton());
        // The editor is higher than the room below the button, and than the short window.
        ASSERT_GT(popover->height(), window.geometry().bottom() - button.bottom());
        // Confirms that the editor's real height fits the case: it has room above the button in
        // the tall window and none in the short one.
        ASSERT_EQ(popover->height() < button.top() - window.geometry().top(), c.above);
        if (c.above) {
            expectInsideHeight(*popover, window);
            EXPECT_LT(popover->geometry().bottom(), button.top()) << "above the button";
        } else {
            // With room neither below nor above, the popover starts at the window's top. Its
            // bottom is not checked, since the editor is higher than this window.
            EXPECT_EQ(popover->y(), window.geometry().top()) << "the window's top";
        }
        expectInside(*popover, window);
        WaylandFrames::settle();
        popover->close();
    }
}

TEST_F(PopupSpanTest, AMenuOrATipNearTheWindowsBottomOpensAboveWhatItOpensFrom)
{
    PopupSpan::watchApplication();
    QWidget window;
    // The button spans 260 to 290 in a window 300 high, so a menu opened below it would have only
    // 10 left.
    QPushButton* button = windowWithButton(window, {400, 300}, {20, 260, 60, 30});
    QMenu menu(&window);
    fill(menu, 4);
    // The menu is opened from within the click, at the button's lower left corner, which is the
    // place it must then give up.
    QObject::connect(button, &QPushButton::clicked, &menu,
                     [&] { menu.popup(button->mapToGlobal(QPoint(0, button->height()))); });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    expectInsideHeight(menu, window);
    EXPECT_LT(menu.geometry().bottom(), globalRect(*button).top()) << "above the button, not over it";
    WaylandFrames::settle();
    // The same menu is opened again below, so it has to be hidden first for the second opening to
    // count.
    menu.hide();

    // A context menu asked at the pointer, near the bottom.
    const QPoint at = window.mapToGlobal(QPoint(200, 290));
    QObject::connect(&window, &QWidget::customContextMenuRequested, &menu, [&] { menu.popup(at); });
    // With this policy the widget answers the event sent below by emitting
    // customContextMenuRequested, which opens the menu.
    window.setContextMenuPolicy(Qt::CustomContextMenu);
    QContextMenuEvent context(QContextMenuEvent::Mouse, window.mapFromGlobal(at), at);
    QApplication::sendEvent(&window, &context);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    expectInsideHeight(menu, window);
    // The menu may touch the point itself, whereas above it had to stay clear of the whole button.
    EXPECT_LE(menu.geometry().bottom(), at.y()) << "above the point";
    WaylandFrames::settle();
    menu.hide();

    button->setToolTip(QStringLiteral("操作がないまま、この時間がたったら\nディスプレイを暗くします"));
    const QPoint tipAt = button->mapToGlobal(QPoint(10, 25));
    // Sending the help event directly shows the tip without a hovering pointer or the usual delay.
    QHelpEvent help(QEvent::ToolTip, button->mapFromGlobal(tipAt), tipAt);
    QApplication::sendEvent(button, &help);
    QWidget* tip = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        // The tip is a window of Qt's own that no call here returns, so it is looked for among the
        // visible top-level widgets by its type.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowType() == Qt::ToolTip && widget->isVisible())
                tip = widget;
        return tip != nullptr;
    }));
    expectInsideHeight(*tip, window);
    EXPECT_LT(tip->geometry().bottom(), tipAt.y()) << "above the pointer";
    WaylandFrames::settle();
}

TEST_F(PopupSpanTest, ASubmenuOpensBesideItsItemOnTheSideWhereItFitsInsideTheWindow)
{
    PopupSpan::watchApplication();
    // At 0 the room for the submenu is on the right. At 360 the menu itself has to move left to
    // stay inside, so the room is on its left.
    for (const int buttonX : {0, 360}) {
        QWidget window;
        QPushButton* button = windowWithButton(window, {400, 300}, {buttonX, 10, 40, 30});
        QMenu menu(button);
        fill(menu, 2);
        QMenu* apps = menu.addMenu(QStringLiteral("アプリが終わるまで"));
        apps->addAction(QStringLiteral("テキストエディタ"));
        apps->addAction(QStringLiteral("ターミナル"));
        menu.popup(button->mapToGlobal(QPoint(0, button->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        // Activating the item opens its submenu without a pointer; it may appear a little later,
        // hence the wait.
        menu.setActiveAction(apps->menuAction());
        ASSERT_TRUE(TestEnv::waitUntil([&] { return apps->isVisible(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(apps));
        ASSERT_LE(menu.width() + apps->width(), window.width()) << "room on one side";
        // actionGeometry() is relative to the menu; adding the menu's position makes it comparable
        // with the submenu's geometry.
        const QRect item = menu.actionGeometry(apps->menuAction()).translated(menu.pos());
        const QRect sub = apps->geometry();
        // Qt lets a submenu take the item's last column.
        EXPECT_TRUE(buttonX == 0 ? sub.left() >= item.right() : sub.right() <= item.left())
            << "beside its item " << item.left() << "-" << item.right() << ", not over it at " << sub.left();
        expectInside(*apps, window);
        expectInsideHeight(*apps, window);
        // A small offset is allowed, since a menu's frame and margins can shift its first item
        // against its top edge.
        EXPECT_LE(std::abs(sub.top() - item.top()), 10) << "level with its item";
        WaylandFrames::settle();
        menu.hide();
    }
}
