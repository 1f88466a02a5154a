// The boxes and sheets under openbox, as the window manager sees them: none asks for a minimise or a
// maximise action, and one that openbox minimises anyway (it keeps the action whatever the hints
// say, and takes the window the box blocks along) comes back at once, above that window.
#include "fake-desktop/FakeDesktop.h"

#include "menus/StandardMenus.h"
#include "selftest/SelfTestState.h"
#include "selftest/SelfTestWindow.h"
#include "support/LoopEnd.h"
#include "support/TestEnv.h"
#include "ui/Alerts.h"
#include "ui/ModalStaysShown.h"
#include "ui/SheetDialog.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// The _MOTIF_WM_HINTS bits: functions, then decorations.
constexpr quint32 functionMinimize = 0x8;
constexpr quint32 functionMaximize = 0x10;
constexpr quint32 decorMinimize = 0x20;
constexpr quint32 decorMaximize = 0x40;

struct Case {
    const char* name;
    // The box, shown over the owner and blocking it.
    std::function<QWidget*(QWidget& owner)> show;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

QWidget* showBox(std::unique_ptr<QMessageBox> box)
{
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    return box.release();
}

const Case cases[] = {
    {"messageBox",
     [](QWidget&) {
         return showBox(Alerts::messageBox({QStringLiteral("履歴を 2件すべて削除しますか？"),
                                            QStringLiteral("この操作は取り消せません。"),
                                            {QStringLiteral("キャンセル"), QStringLiteral("削除")},
                                            0,
                                            false}));
     }},
    {"aboutBox",
     [](QWidget&) { return showBox(StandardMenus::aboutBox(QStringLiteral("OVタヴレル"), QStringLiteral("1.22"))); }},
    {"sheet",
     [](QWidget& owner) {
         auto* sheet = new QDialog(&owner);
         SheetDialog::setUp(*sheet, new QLabel(QStringLiteral("シート")));
         sheet->show();
         return sheet;
     }},
};

// What xprop prints for the property of the window (none: the root window), after the "=".
QString property(const QString& window, const char* name)
{
    QProcess process;
    const QStringList which =
        window.isEmpty() ? QStringList{QStringLiteral("-root")} : QStringList{QStringLiteral("-id"), window};
    process.start(QStringLiteral("xprop"), which + QStringList{QString::fromLatin1(name)});
    if (!process.waitForFinished() || process.exitCode() != 0)
        return {};
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const qsizetype equals = out.indexOf(QLatin1Char('='));
    const qsizetype colon = out.indexOf(QLatin1Char(':'));
    const qsizetype at = equals >= 0 ? equals : colon;
    return at < 0 ? QString() : out.mid(at + 1).simplified();
}

QString idOf(const QWidget& window)
{
    return QStringLiteral("0x%1").arg(window.winId(), 0, 16);
}

// The window manager's stacking order, bottom first.
QStringList stacking()
{
    return property(QString(), "_NET_CLIENT_LIST_STACKING")
        .remove(QStringLiteral("window id #"))
        .split(QLatin1Char(','), Qt::SkipEmptyParts)
        .replaceInStrings(QStringLiteral(" "), QString());
}

bool shownByWindowManager(const QWidget& window)
{
    return property(idOf(window), "WM_STATE").contains(QStringLiteral("Normal")) &&
           !property(idOf(window), "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
}

bool framed(QWidget& window)
{
    // The window's own margins: a widget may keep the frame it saw before the window manager's.
    return QTest::qWaitForWindowExposed(&window) &&
           TestEnv::waitUntil([&] { return window.windowHandle() && window.windowHandle()->frameMargins().top() > 0; });
}

class BoxMinimiseTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
        static const bool watched = [] {
            ModalStaysShown::watchApplication();
            return true;
        }();
        (void)watched;
        m_owner = std::make_unique<QWidget>();
        m_owner->setWindowTitle(QStringLiteral("設定"));
        m_owner->resize(600, 400);
        m_owner->show();
        ASSERT_TRUE(framed(*m_owner));
        // A box with no parent is transient for the active window, once the window manager made it so.
        ASSERT_TRUE(TestEnv::waitUntil([this] { return m_owner->isActiveWindow(); }));
        m_box = GetParam().show(*m_owner);
        ASSERT_NE(m_box, nullptr);
        ASSERT_TRUE(framed(*m_box));
    }
    void TearDown() override
    {
        if (m_box)
            m_box->close();
        if (m_box && m_box->parentWidget() != m_owner.get())
            delete m_box.data();
        m_owner.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<QWidget> m_owner;
    QPointer<QWidget> m_box;
};

} // namespace

TEST_P(BoxMinimiseTest, AsksForNeitherMinimiseNorMaximise)
{
    const QString id = idOf(*m_box);
    EXPECT_TRUE(property(id, "_NET_WM_WINDOW_TYPE").startsWith(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG")))
        << property(id, "_NET_WM_WINDOW_TYPE").toStdString();
    EXPECT_EQ(property(id, "WM_TRANSIENT_FOR"), QStringLiteral("window id # ") + idOf(*m_owner));
    const QStringList motif = property(id, "_MOTIF_WM_HINTS").split(QStringLiteral(", "));
    ASSERT_GE(motif.size(), 3) << property(id, "_MOTIF_WM_HINTS").toStdString();
    bool ok = false;
    const quint32 functions = motif[1].toUInt(&ok, 16);
    ASSERT_TRUE(ok);
    const quint32 decorations = motif[2].toUInt(&ok, 16);
    ASSERT_TRUE(ok);
    EXPECT_EQ(functions & (functionMinimize | functionMaximize), 0u) << motif.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(decorations & (decorMinimize | decorMaximize), 0u) << motif.join(QStringLiteral(", ")).toStdString();
    // Maximise is the one openbox takes away: from a window whose size is fixed.
    const QString allowed = property(id, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_FALSE(allowed.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE"))) << allowed.toStdString();
}

TEST_P(BoxMinimiseTest, AMinimisedBoxComesBackAboveTheWindowItBlocks)
{
    QProcess minimise;
    minimise.start(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(m_box->winId())});
    ASSERT_TRUE(minimise.waitForFinished());
    ASSERT_EQ(minimise.exitCode(), 0);
    // openbox answers the request at once; then the box must come back, and stay.
    QTest::qWait(300);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return shownByWindowManager(*m_box) && shownByWindowManager(*m_owner); }))
        << property(idOf(*m_box), "_NET_WM_STATE").toStdString();
    QTest::qWait(300);
    EXPECT_TRUE(shownByWindowManager(*m_box));
    EXPECT_FALSE(m_box->isMinimized());
    const QStringList order = stacking();
    const qsizetype box = order.indexOf(idOf(*m_box));
    const qsizetype owner = order.indexOf(idOf(*m_owner));
    ASSERT_GE(owner, 0) << order.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(box, owner) << order.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxMinimiseTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

namespace {

} // namespace

// The self-test's window under openbox: the same minimise and close as its drawn title bar offers on
// Wayland, and a close through the window manager only hides it while the self-test goes on.
TEST(SelfTestWindowUnderOpenboxTest, OffersMinimiseAndCloseAndACloseOnlyHidesIt)
{
    TAVREL_REQUIRE_FAKE_DESKTOP();
    SelfTestState results(1);
    const std::unique_ptr<QWidget> window(SelfTestWindow::open(results));
    ASSERT_TRUE(framed(*window));
    const QString allowed = property(idOf(*window), "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_TRUE(allowed.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE"))) << allowed.toStdString();
    EXPECT_TRUE(allowed.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"))) << allowed.toStdString();
    EXPECT_FALSE(allowed.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE"))) << allowed.toStdString();

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // openbox's own close key, which asks the window to close as its close button does.
    EXPECT_EQ(LoopEnd::after([] {
                  QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
              }),
              LoopEnd::stillRunning);
    EXPECT_FALSE(window->isVisible());
    results.add(true, QStringLiteral("閉じたあとの項目"));
}
