// On X11 a menu or popover opened from a control leaves the control in sight: below it, or above it
// where the screen has no room below, also when the window runs past the screen's bottom.
#include "fake-desktop/FakeDesktop.h"
#include "shell/WindowHarness.h"

#include "presets/PlainButton.h"
#include "presets/PresetsSection.h"
#include "shell/MainWindow.h"
#include "support/TestEnv.h"
#include "ui/ActionButton.h"
#include "ui/ConditionsField.h"
#include "ui/DimMinutesMenu.h"
#include "ui/Popover.h"
#include "ui/PopupSpan.h"
#include "views/InfoTip.h"
#include "views/LidSection.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <functional>
#include <memory>

namespace {

QRect globalRect(const QWidget& widget)
{
    return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

QRect freeArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The first row below a rectangle.
int end(const QRect& rect)
{
    return rect.top() + rect.height();
}

class PopupSpanTest : public WindowHarness {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        WindowHarness::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
        PopupSpan::watchApplication();
    }
    void TearDown() override
    {
        m_window.reset();
        WindowHarness::TearDown();
    }

    // The main window with the dimming delay offered and more presets than its cards show.
    MainWindow& showMain()
    {
        AppModel& m = makeModel();
        m.editSettings([](Settings& s) { s.setDisplay(DisplayChoice::dim); });
        RunSpec spec;
        spec.durationKey = QStringLiteral("30");
        for (int i = 1; i <= PresetsSection::cardLimit + 2; ++i)
            m.addPreset(QStringLiteral("P%1").arg(i), QStringLiteral("coffee"), spec, nullptr);
        MainWindow::Options options(screens(m_notifier));
        options.hooks.quit = [] {};
        m_window = std::make_unique<MainWindow>(m, options);
        m_window->showWindow();
        EXPECT_TRUE(framed(*m_window));
        return *m_window;
    }

    static bool framed(QWidget& window)
    {
        return QTest::qWaitForWindowExposed(&window) &&
               TestEnv::waitUntil([&] { return window.frameGeometry().top() < window.geometry().top(); });
    }

    // As the user drags the window: until the control starts at the given row of the screen.
    static bool dragControlTo(QWidget& control, int top)
    {
        QWidget* window = control.window();
        window->move(window->frameGeometry().topLeft() + QPoint(0, top - globalRect(control).top()));
        return TestEnv::waitUntil([&] { return globalRect(control).top() == top; });
    }

    static void scrollIntoView(QWidget& control)
    {
        for (QWidget* up = control.parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up))
                area->ensureWidgetVisible(&control);
        }
    }

    static QWidget* shownPopup(const std::function<QWidget*()>& popup)
    {
        QWidget* shown = nullptr;
        const bool ok = TestEnv::waitUntil([&] {
            shown = popup();
            return shown && shown->isVisible();
        });
        return ok && QTest::qWaitForWindowExposed(shown) ? shown : nullptr;
    }

    std::unique_ptr<MainWindow> m_window;
};

} // namespace

// The same rule for each control that opens a menu or a popover: low on the screen, with the
// window's bottom past the screen's, it opens above the control; with room, below it.
TEST_F(PopupSpanTest, AMenuOrPopoverOpenedFromAControlLeavesTheControlInSight)
{
    MainWindow& window = showMain();
    const struct {
        const char* name;
        std::function<QWidget*()> control;
        std::function<QWidget*(QWidget& control)> popup;
    } controls[] = {
        {"the dimming delay's menu", [&] { return window.findChild<DimMinutesMenu*>(); },
         [](QWidget& c) { return static_cast<DimMinutesMenu&>(c).menu(); }},
        {"the more presets' menu", [&] { return window.findChild<PresetsSection*>()->moreButton(); },
         [&](QWidget&) { return window.findChild<PresetsSection*>()->moreMenu(); }},
        {"the conditions' popover", [&] { return window.findChild<ConditionsField*>()->changeButton(); },
         [](QWidget& c) { return c.findChild<Popover*>(); }},
        {"the lid's explanation", [&] { return window.findChild<LidSection*>()->infoTip(); },
         [](QWidget& c) { return c.findChild<Popover*>(); }},
    };
    const QRect area = freeArea();
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* control = c.control();
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isEnabled());
        scrollIntoView(*control);
        for (const bool low : {true, false}) {
            SCOPED_TRACE(low ? "low" : "with room below");
            const int top = low ? end(area) - control->height() - 12 : area.top() + area.height() / 4;
            ASSERT_TRUE(dragControlTo(*control, top));
            if (low) {
                ASSERT_GT(end(window.frameGeometry()), end(area)) << "the window runs past the screen's bottom";
            }
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
            QWidget* popup = shownPopup([&] { return c.popup(*control); });
            ASSERT_NE(popup, nullptr);
            const QRect at = globalRect(*control);
            const QRect placed = popup->geometry();
            if (low) {
                ASSERT_GT(placed.height(), end(area) - end(at)) << "no room below";
                EXPECT_LT(placed.bottom(), at.top()) << "above the control, at " << placed.top();
            } else {
                EXPECT_GE(placed.top(), end(at)) << "below the control";
            }
            EXPECT_FALSE(placed.intersects(at)) << "the control stays in sight";
            EXPECT_TRUE(area.contains(placed)) << "on the screen: " << placed.top() << "-" << placed.bottom();
            // A popover goes once closed, and only then may its control open another.
            const QPointer<QWidget> open(popup);
            popup->close();
            flushDeletes();
            ASSERT_TRUE(TestEnv::waitUntil([&] { return !open || !open->isVisible(); }));
        }
    }
}

// With room on neither side of the control, a menu or popover starts at the top of the screen's
// free area rather than leaving the screen or ending at its bottom.
TEST_F(PopupSpanTest, AMenuOrPopoverHigherThanTheRoomOnEitherSideStartsAtTheScreensTop)
{
    const QRect area = freeArea();
    const int high = area.height() * 3 / 5;
    QWidget window;
    window.setFixedSize(300, 120);
    auto* button = new QPushButton(QStringLiteral("▾"), &window);
    button->setGeometry(20, 40, 80, 30);
    window.move(200, area.top() + area.height() / 2 - 60);
    window.show();
    ASSERT_TRUE(framed(window));

    auto* content = new QWidget;
    content->setFixedSize(200, high);
    auto* popover = new Popover(button, content);
    popover->present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    EXPECT_EQ(popover->y(), area.top()) << "the popover";
    popover->close();

    QMenu menu(button);
    while (menu.sizeHint().height() < high)
        menu.addAction(QStringLiteral("%1分").arg(menu.actions().size() + 1));
    QObject::connect(button, &QPushButton::clicked, &menu,
                     [&] { menu.popup(button->mapToGlobal(QPoint(0, button->height()))); });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QRect at = globalRect(*button);
    ASSERT_GT(menu.height(), end(area) - end(at));
    ASSERT_GT(menu.height(), at.top() - area.top());
    EXPECT_EQ(menu.y(), area.top()) << "the menu";
    menu.hide();
}
