/*
 * Tests the dimming from an idle time that the test sets. At the threshold, update lowers the
 * panels whose backlight can be used to 30 percent of their level, covers the other screens with
 * overlays and writes the old levels to a file. The next input brings everything back and deletes
 * the file. If the dimmer goes away before that, restoreLeftover reads the file at a later launch
 * and sets the levels from it.
 */
#include "engine/IdleDimmer.h"
#include "engine/Brightness.h"

#include "platform/Backlight.h"
#include "platform/IdleSource.h"
#include "support/FakeBacklight.h"
#include "support/FakeIdleSource.h"
#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

using TestEnv::waitUntil;

// The first and second built-in panel in the system's order, which take the first and second
// backlight.
QScreen* panel(qsizetype index)
{
    QList<QScreen*> panels;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name().startsWith(QLatin1String("eDP")))
            panels << screen;
    }
    // value gives nullptr for an index past the end, where at would stop the program; idOf checks
    // for it.
    return panels.value(index);
}

// Two built-in panels (eDP-1, eDP-2) and an external screen (HDMI-1), from the test's screens.json.
class IdleDimmerTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // A fatal failure in SetUp skips the test body, so a wrong screen setup is reported here
        // and not as puzzling counts of overlays.
        ASSERT_EQ(QGuiApplication::screens().size(), 3) << "the offscreen screens of tests/engine/screens.json";
    }

    void TearDown() override
    {
        dimmer.reset();
        TempHomeTest::TearDown();
    }

    QString dimFile() const { return configDir() + QStringLiteral("dim-restore"); }
    QByteArray fileLine(qsizetype panelIndex, const char* value)
    {
        return QByteArray::number(idOf(panelIndex)) + '=' + value + '\n';
    }
    quint32 idOf(qsizetype panelIndex)
    {
        QScreen* screen = panel(panelIndex);
        EXPECT_NE(screen, nullptr);
        // A Brightness of its own gives the same identifiers as the one the dimmer uses, since
        // they follow the backlight and not the object. The saved file depends on that too.
        return screen ? Brightness(backlight).displayId(*screen) : 0;
    }
    void restoreLeftover() { IdleDimmer::restoreLeftover(backlight); }

    FakeIdleSource idle;
    FakeBacklight backlight;
    // Declared after the two fakes it is given, so that it is destroyed before them.
    std::unique_ptr<IdleDimmer> dimmer = std::make_unique<IdleDimmer>(idle, backlight);
};

} // namespace

TEST_F(IdleDimmerTest, DimsAtTheThresholdAndComesBackAtTheNextInput)
{
    backlight.add(QStringLiteral("panel-a"), 80, 100);
    backlight.add(QStringLiteral("panel-b"), 50, 100);
    // Half a second short of the threshold: the idle time must not be rounded up to 300.
    idle.value = 299.5;
    dimmer->update(300);
    EXPECT_FALSE(dimmer->isDimmed());
    EXPECT_TRUE(backlight.writes.isEmpty());

    idle.value = 300;
    dimmer->update(300);
    ASSERT_TRUE(dimmer->isDimmed());
    // 30 percent of the former level: 0.8 becomes 0.24, or 24 of 100 steps, and 0.5 becomes 0.15,
    // or 15 steps.
    EXPECT_EQ(backlight.levels[QStringLiteral("panel-a")].brightness, 24);
    EXPECT_EQ(backlight.levels[QStringLiteral("panel-b")].brightness, 15);
    const QByteArray file = readFile(dimFile());
    EXPECT_EQ(file.count('\n'), 2);
    EXPECT_TRUE(file.contains(fileLine(0, "0.8"))) << file.toStdString();
    EXPECT_TRUE(file.contains(fileLine(1, "0.5"))) << file.toStdString();

    // Only the external screen, which has no brightness control, is covered.
    ASSERT_EQ(dimmer->overlays().size(), 1);
    QWindow* overlay = dimmer->overlays().constFirst();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), screenNamed(QStringLiteral("HDMI-1"))->geometry());
    // The counterpart of the panels: an opacity of 0.7 leaves 30 percent of what lies beneath.
    EXPECT_NEAR(overlay->opacity(), 0.7, 0.01); // kept in 8 bits
    // Clicks must reach the windows under the overlay.
    EXPECT_TRUE(overlay->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(overlay->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dimmer->isWatching());

    idle.value = 0.2; // the user moved the mouse
    // update is not called here. While dim, the dimmer watches the idle time by itself, so the
    // test has to wait for it to notice the drop.
    ASSERT_TRUE(waitUntil([&] { return !dimmer->isDimmed(); }));
    EXPECT_EQ(backlight.levels[QStringLiteral("panel-a")].brightness, 80);
    EXPECT_EQ(backlight.levels[QStringLiteral("panel-b")].brightness, 50);
    EXPECT_TRUE(dimmer->overlays().isEmpty());
    EXPECT_FALSE(dimmer->isWatching());
    // The file has to go once the levels are back, or a later launch would apply it again.
    EXPECT_FALSE(QFile::exists(dimFile()));
}

TEST_F(IdleDimmerTest, ScreensWithoutUsableBrightnessAreCovered)
{
    struct Case {
        const char* what;
        std::function<void(FakeBacklight&)> setUp;
    };
    // A level of 0 leaves nothing to lower and a failed write leaves the panel as it was, so both
    // are treated like a panel without a backlight.
    const std::vector<Case> cases{
        {"no backlight at all", [](FakeBacklight&) {}},
        {"a brightness of 0", [](FakeBacklight& b) { b.add(QStringLiteral("panel-a"), 0, 100); }},
        {"setting fails",
         [](FakeBacklight& b) {
             b.add(QStringLiteral("panel-a"), 70, 100);
             b.failWrites = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A backlight and a dimmer for each case, so that neither levels nor overlays carry over.
        FakeBacklight fresh;
        c.setUp(fresh);
        IdleDimmer local(idle, fresh);
        idle.value = 1000;
        local.update(60);
        EXPECT_TRUE(local.isDimmed());
        EXPECT_EQ(local.overlays().size(), 3);
        EXPECT_TRUE(local.saved().isEmpty());
        EXPECT_FALSE(QFile::exists(dimFile())); // overlays alone write no file
        local.restore();
        EXPECT_TRUE(local.overlays().isEmpty());
        EXPECT_TRUE(TestEnv::logLines().isEmpty()); // what the machine lacks is no error
    }
}

TEST_F(IdleDimmerTest, UpdateWhileDimAndRestoreWhileNotDimChangeNothing)
{
    backlight.add(QStringLiteral("panel-a"), 60, 120);
    // Put there by the test, not by this dimmer. Such a file can hold levels that restoreLeftover
    // has yet to apply, so a restore with nothing to undo must leave it.
    writeFile(dimFile(), "1=0.5\n");
    dimmer->restore();
    EXPECT_TRUE(QFile::exists(dimFile())); // not dimmed: nothing is deleted

    idle.value = 500;
    dimmer->update(100);
    ASSERT_TRUE(dimmer->isDimmed());
    // Dimming took the panel from 60 to 18 of 120. A second dimming would take 18 for the original
    // and save 0.15 in place of 0.5, and the true level would be lost.
    const auto writes = backlight.writes;
    idle.value = 900;
    dimmer->update(100);
    EXPECT_EQ(backlight.writes, writes);
    // The second panel found no backlight, so it is covered along with the external screen; the
    // one saved level is that of panel-a.
    EXPECT_EQ(dimmer->overlays().size(), 2);
    EXPECT_EQ(dimmer->saved().size(), 1);
    EXPECT_FLOAT_EQ(dimmer->saved().value(idOf(0)), 0.5f);
}

TEST_F(IdleDimmerTest, UnwritableBrightnessFileIsLoggedAndTheScreensStayDim)
{
    backlight.add(QStringLiteral("panel-a"), 100, 100);
    // A plain file stands where the folder belongs, so the levels cannot be written below it.
    writeFile(home() + QStringLiteral("/.config/tavrel"), "not a folder");
    idle.value = 400;
    dimmer->update(300);
    EXPECT_TRUE(dimmer->isDimmed());
    EXPECT_EQ(backlight.levels[QStringLiteral("panel-a")].brightness, 30);
    ASSERT_EQ(TestEnv::logLines().size(), 1);
    EXPECT_TRUE(TestEnv::logLines()[0].startsWith(QStringLiteral("Tavrel: 元の明るさを書き残せませんでした: ")));
}

TEST_F(IdleDimmerTest, NoIdleSourceNeverDims)
{
    // An empty value means the idle time cannot be read, and update answers false. The true
    // further down, at 10 of 60 seconds, shows that the answer is about the reading and not about
    // being dimmed.
    idle.value = std::nullopt;
    EXPECT_FALSE(dimmer->update(60)); // told, so that the run can say so
    EXPECT_FALSE(dimmer->isDimmed());
    EXPECT_DOUBLE_EQ(dimmer->idleSeconds(), 0.0);
    idle.value = 10;
    EXPECT_TRUE(dimmer->update(60));
    EXPECT_FALSE(dimmer->isDimmed());
}

TEST_F(IdleDimmerTest, LeftoverFileIsAppliedWithoutUnusableLinesAndDeleted)
{
    backlight.add(QStringLiteral("panel-a"), 20, 100);
    backlight.add(QStringLiteral("panel-b"), 10, 100);
    const QByteArray a = QByteArray::number(idOf(0));
    const QByteArray b = QByteArray::number(idOf(1));
    // Just the first line can be used: display is no number, 0 would turn the panel dark, the x
    // spoils the identifier, and 12345 belongs to no panel here.
    writeFile(dimFile(), a + "=0.75\n" + "display=0.5\n" + b + "=0\n" + b + "x=0.9\n" + "12345=0.6\n");
    restoreLeftover();
    EXPECT_EQ(backlight.levels[QStringLiteral("panel-a")].brightness, 75);
    EXPECT_EQ(backlight.levels[QStringLiteral("panel-b")].brightness, 10); // 0 is skipped: no dark panel
    EXPECT_FALSE(QFile::exists(dimFile()));

    backlight.writes.clear();
    restoreLeftover(); // no file: nothing
    EXPECT_TRUE(backlight.writes.isEmpty());

    // Larger than any real one: kept aside unread.
    writeFile(dimFile(), a + "=0.5\n" + QByteArray(2 * 1024 * 1024, '\n'));
    restoreLeftover();
    // The first line alone would have set panel-a to 50, so the absence of writes shows that
    // nothing of an oversized file is applied. It is moved to another name, where the next launch
    // does not find it.
    EXPECT_TRUE(backlight.writes.isEmpty());
    EXPECT_FALSE(QFile::exists(dimFile()));
    EXPECT_TRUE(QFile::exists(dimFile() + QStringLiteral(".unreadable")));
}

TEST_F(IdleDimmerTest, BrightnessFileRoundTripsThroughALaterLaunch)
{
    backlight.add(QStringLiteral("panel-a"), 75, 100);
    backlight.add(QStringLiteral("panel-b"), 100, 100);
    idle.value = 400;
    dimmer->update(300);
    ASSERT_TRUE(QFile::exists(dimFile()));
    EXPECT_TRUE(readFile(dimFile()).contains(fileLine(1, "1.0")));
    dimmer.reset(); // a crash: the screens stay dim, the file stays
    // The panels are still dim at this point, panel-b at 30, so the 75 and 100 below can only come
    // from the file.
    restoreLeftover();
    EXPECT_EQ(backlight.levels[QStringLiteral("panel-a")].brightness, 75);
    EXPECT_EQ(backlight.levels[QStringLiteral("panel-b")].brightness, 100);
    EXPECT_FALSE(QFile::exists(dimFile()));
}
