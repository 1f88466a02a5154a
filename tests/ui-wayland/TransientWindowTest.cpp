// On weston the compositor is told which window a box or a sheet belongs to (xdg_toplevel's
// set_parent), as each is shown: it keeps them above that window.
#include "WaylandRequests.h"

#include "fake-desktop/FakeDesktop.h"
#include "model/StringTable.h"
#include "services/LockFile.h"
#include "support/ShownBox.h"
#include "support/TestEnv.h"
#include "support/WaylandFrames.h"
#include "ui/Alerts.h"
#include "ui/OwnerWindow.h"
#include "ui/SheetDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

const QString ownerTitle = QStringLiteral("持ち主の窓");

class TransientWindowTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        TempHomeTest::SetUp();
        ASSERT_TRUE(QApplication::platformName().startsWith(QLatin1String("wayland")));
        ASSERT_TRUE(qEnvironmentVariable("WAYLAND_DEBUG").contains(QLatin1String("client")));
        StringTable::setForTesting(QHash<QString, QString>{});
        Alerts::setPresenterForTesting({});
        OwnerWindow::watchApplication();
        m_requests = std::make_unique<WaylandRequests>();
        m_owner = std::make_unique<QWidget>();
        m_owner->setWindowTitle(ownerTitle);
        m_owner->resize(400, 300);
    }
    void TearDown() override
    {
        WaylandFrames::settle();
        m_owner.reset();
        m_requests.reset();
        TempHomeTest::TearDown();
    }

    // The owner on screen and active. Weston's fake desktop has no seat, so it gives no window the
    // focus: the owner is made Qt's active window by hand, as the user's click on it would.
    void showOwner()
    {
        showOwnerUnworked();
        QApplication::setActiveWindow(m_owner.get());
    }

    // The owner on screen, never active: nobody has worked in it yet, as at launch.
    void showOwnerUnworked()
    {
        m_owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_owner.get()));
        m_ownerToplevel = toplevelTitled(ownerTitle);
        ASSERT_NE(m_ownerToplevel, 0);
    }

    // Another window of the application on screen.
    std::unique_ptr<QWidget> shownWindow(const QString& title)
    {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(title);
        window->resize(360, 240);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // The latest toplevel made with `title`; 0 when there is none.
    int toplevelTitled(const QString& title) const
    {
        const QList<WaylandRequests::Toplevel> made = m_requests->toplevels();
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            if (it->title == title)
                return it->id;
        }
        return 0;
    }

    // The latest toplevel was made the child of the owner's.
    void expectChildOfOwner(const char* what)
    {
        SCOPED_TRACE(what);
        const QList<WaylandRequests::Toplevel> made = m_requests->toplevels();
        ASSERT_FALSE(made.isEmpty());
        const WaylandRequests::Toplevel child = made.constLast();
        ASSERT_NE(child.id, m_ownerToplevel) << "no window was made after the owner";
        EXPECT_EQ(child.parent, m_ownerToplevel) << m_requests->text().right(3000).toStdString();
    }

    std::unique_ptr<WaylandRequests> m_requests;
    std::unique_ptr<QWidget> m_owner;
    int m_ownerToplevel = 0;
};

} // namespace

TEST_F(TransientWindowTest, EachBoxIsTheChildOfTheWindowItWasOpenedFrom)
{
    const struct {
        const char* name;
        std::function<void()> open;
    } boxes[] = {
        {"address", [] { Alerts::addressNotOpened(QUrl(QStringLiteral("https://example.invalid/contact/"))); }},
        {"question", [] { Alerts::confirmClearHistory(3); }},
        {"built box",
         [] {
             Alerts::messageBox({QStringLiteral("OVタヴレル"), QString(), {QStringLiteral("OK")}})->exec();
         }},
    };
    showOwner();
    for (const auto& box : boxes) {
        ASSERT_TRUE(dismissShownBox(box.open).shown) << box.name;
        expectChildOfOwner(box.name);
    }
}

// Hidden and shown again (closed to the tray and back), the window has a new toplevel: a box
// opened then is the child of that one.
TEST_F(TransientWindowTest, ABoxIsTheChildOfTheWindowsNewToplevelAfterItWasShownAgain)
{
    showOwner();
    m_owner->hide();
    showOwner();
    ASSERT_EQ(m_requests->toplevels().size(), 2);
    ASSERT_TRUE(dismissShownBox([] { Alerts::info(QStringLiteral("題"), QStringLiteral("本文")); }).shown);
    expectChildOfOwner("after showing again");
}

TEST_F(TransientWindowTest, ASheetIsTheChildOfItsWindow)
{
    showOwner();
    auto* content = new QWidget;
    content->setFixedSize(240, 120);
    auto* sheet = new QDialog(m_owner.get());
    SheetDialog::setUp(*sheet, content);
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    expectChildOfOwner("sheet");
}

// At launch the window is on screen before the user has worked in it (the second instance's
// question comes at once; weston of the fake desktop has no seat, so no window ever has the focus
// here): each box of the launch is its child all the same.
TEST_F(TransientWindowTest, ABoxBeforeAnyWindowWasWorkedInIsTheChildOfTheWindowOnScreen)
{
    const struct {
        const char* name;
        std::function<void()> open;
    } boxes[] = {
        {"stop other",
         [] {
             Alerts::confirmStopOther(LockInfo{4242, 0, QString()});
         }},
        {"left-over", [] { Alerts::askRestoreLeftover(false); }},
        {"notice", [] { Alerts::info(QStringLiteral("始められませんでした"), QStringLiteral("理由")); }},
    };
    showOwnerUnworked();
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    for (const auto& box : boxes) {
        ASSERT_TRUE(dismissShownBox(box.open).shown) << box.name;
        expectChildOfOwner(box.name);
    }
}

// The box blocks every window of the application. A click on a window that is not its parent makes
// weston raise that window over the box (Qt then activates it): the box comes back as the child of
// that window, above it, and is still the question being asked. The window it is already the child
// of keeps it above by itself.
TEST_F(TransientWindowTest, ABoxComesBackAboveEachWindowItBlocksThatIsActivated)
{
    showOwner();
    const std::unique_ptr<QWidget> mainWindow = shownWindow(QStringLiteral("メイン"));
    const std::unique_ptr<QWidget> settings = shownWindow(QStringLiteral("設定"));
    QApplication::setActiveWindow(m_owner.get());
    const struct {
        const char* name;
        QWidget* window;
        bool madeAgain;
    } steps[] = {
        {"the main window", mainWindow.get(), true},       {"the main window, its parent now", mainWindow.get(), false},
        {"the settings window", settings.get(), true},     {"the window it was opened from", m_owner.get(), true},
        {"the main window again", mainWindow.get(), true},
    };
    // Each window in turn is clicked while the box is up.
    const auto walk = [&](QMessageBox& box) {
        const QString boxTitle = box.windowTitle();
        int parent = m_ownerToplevel;
        qsizetype made = m_requests->toplevels().size();
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            // Weston gives the box the focus as it maps it; the click takes the focus away.
            QApplication::setActiveWindow(&box);
            QApplication::setActiveWindow(step.window);
            if (step.madeAgain) {
                parent = toplevelTitled(step.window->windowTitle());
                ASSERT_TRUE(TestEnv::waitUntil([&] { return m_requests->toplevels().size() > made; }))
                    << "the box was not made again";
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
            }
            // A move would come in the next turn of the loop.
            QCoreApplication::processEvents();
            const QList<WaylandRequests::Toplevel> toplevels = m_requests->toplevels();
            ASSERT_EQ(toplevels.size(), made + (step.madeAgain ? 1 : 0))
                << m_requests->text().right(3000).toStdString();
            made = toplevels.size();
            EXPECT_EQ(toplevels.constLast().title, boxTitle);
            EXPECT_EQ(toplevels.constLast().parent, parent);
            ASSERT_EQ(QApplication::activeModalWidget(), &box) << "the box is no longer the question asked";
        }
    };
    bool walked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !QTest::qWaitForWindowExposed(box))
            return;
        poll.stop();
        walk(*box);
        walked = !testing::Test::HasFatalFailure();
        for (QAbstractButton* button : box->buttons()) {
            if (button->property("tavrelAlertIndex").toInt() == 1)
                button->click();
        }
    });
    poll.start(10);
    EXPECT_TRUE(Alerts::confirmClearHistory(3)) << "the answer is the button clicked after the moves";
    EXPECT_TRUE(walked);
}
