// On weston the compositor is told which window a box or a sheet belongs to (xdg_toplevel's
// set_parent), as each is shown: it keeps them above that window.
#include "WaylandRequests.h"

#include "fake-desktop/FakeDesktop.h"
#include "model/StringTable.h"
#include "support/ShownBox.h"
#include "support/TestEnv.h"
#include "ui/Alerts.h"
#include "ui/OwnerWindow.h"
#include "ui/SheetDialog.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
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
        m_owner.reset();
        m_requests.reset();
        TempHomeTest::TearDown();
    }

    // The owner on screen and active. Weston's fake desktop has no seat, so it gives no window the
    // focus: the owner is made Qt's active window by hand, as the user's click on it would.
    void showOwner()
    {
        m_owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_owner.get()));
        QApplication::setActiveWindow(m_owner.get());
        const QList<WaylandRequests::Toplevel> made = m_requests->toplevels();
        ASSERT_FALSE(made.isEmpty());
        ASSERT_EQ(made.constLast().title, ownerTitle);
        m_ownerToplevel = made.constLast().id;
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
