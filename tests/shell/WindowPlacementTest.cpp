/*
 * Drives WindowPlacement with a real widget, a made-up list of screens and settings kept in a
 * temporary home. A placement reads the screens through a callback, so a test changes m_screens
 * and then calls screensChanged() to act out a display being plugged in or removed. restore() has
 * to run before save() has any effect, and positions are stored as "x,y" text under a key
 * describing the screen layout. Building a second placement on the same window acts out a new
 * launch, since what carries over is in the settings.
 */
#include "shell/WindowPlacement.h"

#include "model/Snapshot.h"
#include "platform/UserDefaults.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// A laptop screen with a 25-point top bar, and a display to its left.
const PlacementScreen laptop{QRect(0, 0, 1512, 982), QRect(0, 25, 1512, 957)};
// Its right edge meets the laptop's left edge at x = 0 (-1920 + 1920), so a window can straddle
// the two.
const PlacementScreen external{QRect(-1920, 0, 1920, 1080), QRect(-1920, 25, 1920, 1055)};

// A key lists each screen's full frame as x,y,WxH, sorted as text and joined with a bar. The minus
// sign sorts before digits, which puts the left display first in bothKey.
const QString laptopKey = QStringLiteral("0,0,1512x982");
const QString bothKey = QStringLiteral("-1920,0,1920x1080|0,0,1512x982");

class WindowPlacementTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // An empty environment replaces the process's own for the snapshot mode, so a variable set
        // in the developer's shell cannot turn storing off.
        Snapshot::setEnvForTesting(Environment{});
        m_window = makeWindow(QSize(600, 640));
    }

    void TearDown() override
    {
        // Undoes SetUp() in reverse: the window goes first, the snapshot override next and the
        // temporary home last.
        m_window.reset();
        Snapshot::setEnvForTesting(std::nullopt);
        TempHomeTest::TearDown();
    }

    // A window whose content asks for exactly `content`, as the main window's views do.
    static std::unique_ptr<QWidget> makeWindow(QSize content)
    {
        auto window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // Without margins the window's content size equals the fixed size of the view, which the
        // expected positions rely on.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new QWidget;
        view->setFixedSize(content);
        layout->addWidget(view);
        window->resize(content);
        return window;
    }

    std::unique_ptr<WindowPlacement> placement(QWidget* window = nullptr)
    {
        // The callback reads m_screens at each call, so a later change of the list reaches a
        // placement that already exists.
        return std::make_unique<WindowPlacement>(window ? window : m_window.get(), QStringLiteral("TavrelMain"),
                                                 [this] { return m_screens; });
    }

    QVariant stored(const QString& layout) const
    {
        // Gives an invalid QVariant when nothing is stored, which the tests use to tell "no entry"
        // from an empty text.
        return UserDefaults::open()->value(QStringLiteral("windowPositions/") + layout);
    }

    void store(const QString& layout, const QVariant& value)
    {
        // The settings object lives for this one statement; its destructor writes the value out
        // before a placement reads it.
        UserDefaults::open()->setValue(QStringLiteral("windowPositions/") + layout, value);
    }

    QPoint centredOnLaptop() const
    {
        // Repeats QRect's integer rounding instead of fixed numbers. For a 600x640 frame the
        // visible centre is (755, 503) and the corner is (755 - 299, 503 - 319) = (456, 184).
        QRect r(QPoint(0, 0), m_window->frameGeometry().size());
        r.moveCenter(laptop.visibleFrame.center());
        return r.topLeft();
    }

    QList<PlacementScreen> m_screens{laptop};
    std::unique_ptr<QWidget> m_window;
};

TEST_F(WindowPlacementTest, LayoutKeyIsSortedAndIndependentOfScreenOrder)
{
    EXPECT_EQ(WindowPlacement::layoutKey({laptop, external}), bothKey);
    EXPECT_EQ(WindowPlacement::layoutKey({external, laptop}), bothKey);
    EXPECT_EQ(WindowPlacement::layoutKey({laptop}), laptopKey);
    EXPECT_EQ(WindowPlacement::layoutKey({}), QString());
    // Moving a screen changes the key.
    const PlacementScreen moved{QRect(1512, 0, 1920, 1080), QRect(1512, 25, 1920, 1055)};
    // Text order again: "0," comes before "1512,", so the laptop leads here although it came
    // second beside the left display.
    EXPECT_EQ(WindowPlacement::layoutKey({laptop, moved}), QStringLiteral("0,0,1512x982|1512,0,1920x1080"));
}

TEST_F(WindowPlacementTest, ApplicationScreensGiveThePlatformsLayout)
{
    QStringList texts;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        texts << QStringLiteral("%1,%2,%3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    }
    texts.sort();
    EXPECT_EQ(WindowPlacement::layoutKey(WindowPlacement::applicationScreens()), texts.join(QLatin1Char('|')));
    // The primary screen has to come first in the list, although the key itself ignores the order.
    EXPECT_EQ(WindowPlacement::applicationScreens().first().frame, QGuiApplication::primaryScreen()->geometry());
}

TEST_F(WindowPlacementTest, FirstLaunchFitsAndCentresAndTheFirstMoveStores)
{
    // Starts at a wrong size, so the expected 600x640 can only come from restore() fitting the
    // window to its content.
    m_window->resize(100, 100);
    auto p = placement();
    p->restore();
    EXPECT_EQ(m_window->size(), QSize(600, 640));
    EXPECT_EQ(m_window->pos(), centredOnLaptop());
    EXPECT_EQ(p->currentLayout(), laptopKey);
    // Centring is not a choice of the user's, so nothing is written until the window is moved and
    // saved.
    EXPECT_FALSE(stored(laptopKey).isValid());

    m_window->move(40, 60);
    p->save();
    EXPECT_EQ(stored(laptopKey), QVariant(QStringLiteral("40,60")));
    EXPECT_TRUE(QFile::exists(home() + QStringLiteral("/.config/jp.hedmarsk/tavrel.ini")));
}

TEST_F(WindowPlacementTest, LegacyFrameIsTakenOverOnceThenTheStoredEntryWins)
{
    UserDefaults::setFrame(QStringLiteral("TavrelMain"), QRect(100, 120, 600, 640));
    placement()->restore();
    EXPECT_EQ(m_window->pos(), QPoint(100, 120));
    // The old frame is copied into the new entry during restore() itself; no save() is called
    // here.
    EXPECT_EQ(stored(laptopKey), QVariant(QStringLiteral("100,120")));

    // A different old frame and a moved window show that the second launch takes the stored entry:
    // neither (300, 300) nor (0, 0) remains.
    UserDefaults::setFrame(QStringLiteral("TavrelMain"), QRect(300, 300, 600, 640));
    m_window->move(0, 0);
    placement()->restore();
    EXPECT_EQ(m_window->pos(), QPoint(100, 120));
}

TEST_F(WindowPlacementTest, LegacyFrameOffScreenIsIgnored)
{
    UserDefaults::setFrame(QStringLiteral("TavrelMain"), QRect(5000, 5000, 600, 640));
    placement()->restore();
    EXPECT_EQ(m_window->pos(), centredOnLaptop());
    // A rejected old frame must not be written as an entry either, or the next launch would find a
    // useless position.
    EXPECT_FALSE(stored(laptopKey).isValid());
}

TEST_F(WindowPlacementTest, EachLayoutKeepsItsOwnPosition)
{
    auto p = placement();
    p->restore();
    m_window->move(200, 100);
    p->save();

    // The laptop's entry "200,100" stays under its own key while the window is moved and saved
    // under the key of both screens.
    m_screens = {laptop, external};
    p->screensChanged();
    EXPECT_EQ(p->currentLayout(), bothKey);
    EXPECT_EQ(m_window->pos(), QPoint(200, 100)); // nothing stored for this layout yet
    m_window->move(-1500, 300);
    p->save();

    m_screens = {laptop};
    p->screensChanged();
    EXPECT_EQ(m_window->pos(), QPoint(200, 100));
    // The screens come back in the other order, and the sorted key still finds the entry saved
    // above.
    m_screens = {external, laptop};
    p->screensChanged();
    EXPECT_EQ(m_window->pos(), QPoint(-1500, 300));
    EXPECT_EQ(stored(laptopKey), QVariant(QStringLiteral("200,100")));
    EXPECT_EQ(stored(bothKey), QVariant(QStringLiteral("-1500,300")));
}

TEST_F(WindowPlacementTest, SameLayoutAgainChangesNothing)
{
    auto p = placement();
    p->restore();
    // Changes the entry behind the placement's back. If an unchanged layout were applied again,
    // the window would jump to (300, 300).
    store(laptopKey, QStringLiteral("300,300"));
    m_window->move(10, 40);
    p->screensChanged();
    EXPECT_EQ(m_window->pos(), QPoint(10, 40));
}

// The stored text, and where the window ends up (std::nullopt: rejected, so it is centred).
struct StoredCase {
    const char* text;
    std::optional<QPoint> placed;
};

TEST_F(WindowPlacementTest, StoredPositionIsAcceptedOnlyWhenItsTitleBarCanBeReached)
{
    // Exactly two numbers must remain, and the title bar at that point must meet the visible
    // frame. An accepted window is then moved fully inside: x from 0 to 1512 - 600 = 912, y from
    // 25 to 982 - 640 = 342. That is how "100,981" becomes (100, 342), while "-600,100" covers
    // columns -600 to -1 and is refused.
    const StoredCase cases[] = {
        {"100,200", QPoint(100, 200)},
        {",100,,200,", QPoint(100, 200)},  // empty pieces dropped
        {"1,abc,2", QPoint(1, 25)},        // only the numbers count; then kept on screen
        {"100.9,200.9", QPoint(100, 200)}, // truncated toward zero
        {"-599,100", QPoint(0, 100)},      // one point of the title bar on screen: accepted, moved in
        {"100,981", QPoint(100, 342)},     // the title bar touches the visible frame's last row
        {"-600,100", std::nullopt},        // title bar ends where the screen begins
        {"100,-4", std::nullopt},          // title bar wholly in the top bar
        {"100,982", std::nullopt},         // below the visible frame
        {"100", std::nullopt},
        {"1,2,3", std::nullopt},
        {"", std::nullopt},
        {"1e300,5", std::nullopt},
        {"nan,5", std::nullopt},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.text);
        store(laptopKey, QString::fromLatin1(c.text));
        // Clears the position left by the case before, so a restore() that did nothing could not
        // pass.
        m_window->move(0, 0);
        placement()->restore();
        EXPECT_EQ(m_window->pos(), c.placed.value_or(centredOnLaptop()));
    }
}

TEST_F(WindowPlacementTest, KeepOnScreenMovesTheWindowInsideItsBestScreen)
{
    m_screens = {laptop, external};
    auto p = placement();
    p->restore();
    struct Case {
        QPoint at;
        QPoint kept;
    } cases[] = {
        {QPoint(1200, 500), QPoint(912, 342)},  // over the laptop's right and bottom edges
        {QPoint(-300, 500), QPoint(-600, 440)}, // mostly on the display: pushed fully onto it
        {QPoint(-200, 0), QPoint(0, 25)},       // mostly on the laptop, under the top bar
        {QPoint(-1920, 25), QPoint(-1920, 25)}, // already inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x());
        m_window->move(c.at);
        p->keepOnScreen();
        EXPECT_EQ(m_window->pos(), c.kept);
    }
    // keepOnScreen() stores a position when it has moved the window. The last case moves nothing,
    // so the third case's entry is still there.
    EXPECT_EQ(stored(bothKey), QVariant(QStringLiteral("0,25")));
}

TEST_F(WindowPlacementTest, EqualOverlapKeepsTheFirstListedScreen)
{
    // Two screens side by side and a window straddling their border evenly.
    const PlacementScreen left{QRect(0, 0, 1000, 800), QRect(0, 0, 1000, 800)};
    const PlacementScreen right{QRect(1000, 0, 1000, 800), QRect(1000, 0, 1000, 800)};
    m_screens = {right, left};
    auto p = placement();
    p->restore();
    // Columns 700 to 1299 put 300 on each side. The right screen is listed first and wins, so x
    // rises to 1000 and y falls to 800 - 640 = 160.
    m_window->move(700, 400);
    p->keepOnScreen();
    EXPECT_EQ(m_window->pos(), QPoint(1000, 160));
}

TEST_F(WindowPlacementTest, OversizedWindowKeepsItsTopAndLeftEdgesOnScreen)
{
    const std::unique_ptr<QWidget> tall = makeWindow(QSize(600, 1200));
    auto p = placement(tall.get());
    p->restore();
    // A bottom limit of 982 - 1200 = -218 lies above the top limit of 25. The top wins, which
    // keeps the title bar within reach.
    EXPECT_EQ(tall->pos().y(), 25);
    tall->move(100, -300);
    p->keepOnScreen();
    EXPECT_EQ(tall->pos(), QPoint(100, 25));

    // The tall window's correction was stored under this same layout, so it is removed before the
    // wide window starts.
    UserDefaults::open()->remove(QStringLiteral("windowPositions"));
    const std::unique_ptr<QWidget> wide = makeWindow(QSize(2000, 400));
    auto q = placement(wide.get());
    q->restore();
    EXPECT_EQ(wide->pos().x(), 0);
    wide->move(-50, 100);
    q->keepOnScreen();
    EXPECT_EQ(wide->pos(), QPoint(0, 100));
}

TEST_F(WindowPlacementTest, DictionaryWithANonStringValueIsEmptyAndRewrittenWhole)
{
    const QString ini = home() + QStringLiteral("/.config/jp.hedmarsk/tavrel.ini");
    // The key is percent-encoded because it holds commas, and the quotes keep "100,200" one
    // string. Without quotes QSettings reads 1,2 as a list, so this group holds values that are
    // not strings and its good entry is ignored too.
    writeFile(ini, "[windowPositions]\n" + QUrl::toPercentEncoding(laptopKey) +
                       "=\"100,200\"\nother=1,2\nkept=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n");
    auto p = placement();
    p->restore();
    EXPECT_EQ(m_window->pos(), centredOnLaptop());
    m_window->move(30, 40);
    p->save();
    const std::unique_ptr<QSettings> defaults = UserDefaults::open();
    defaults->beginGroup(QStringLiteral("windowPositions"));
    // The other keys must be gone: saving replaces the group as a whole instead of adding to it.
    EXPECT_EQ(defaults->childKeys(), QStringList{laptopKey});
    EXPECT_EQ(defaults->value(laptopKey), QVariant(QStringLiteral("30,40")));
}

TEST_F(WindowPlacementTest, PlainValueUnderTheKeyIsNoDictionary)
{
    writeFile(home() + QStringLiteral("/.config/jp.hedmarsk/tavrel.ini"),
              "[General]\nwindowPositions=7\n[windowPositions]\n" + QUrl::toPercentEncoding(laptopKey) +
                  "=\"100,200\"\n");
    // The settings now hold a plain value and a group of the same name. The plain value wins, so
    // the valid entry in the group is not used.
    auto p = placement();
    p->restore();
    EXPECT_EQ(m_window->pos(), centredOnLaptop());
    m_window->move(30, 40);
    p->save();
    EXPECT_FALSE(UserDefaults::open()->contains(QStringLiteral("windowPositions")));
    EXPECT_EQ(stored(laptopKey), QVariant(QStringLiteral("30,40")));
}

TEST_F(WindowPlacementTest, SavingWaitsForRestoreAndForTheNewLayout)
{
    auto p = placement();
    m_window->move(10, 40);
    p->save();
    EXPECT_FALSE(stored(laptopKey).isValid());
    // An empty key would mean that save() wrote before restore() had worked out a layout.
    EXPECT_FALSE(stored(QString()).isValid());

    p->restore();
    m_screens = {laptop, external};
    m_window->move(20, 40);
    p->save(); // screensChanged() has not run yet
    // The placement still belongs to the laptop layout while two screens are present. Saving under
    // either key would mix the two layouts, so neither may get an entry.
    EXPECT_FALSE(stored(bothKey).isValid());
    EXPECT_FALSE(stored(laptopKey).isValid());
}

TEST_F(WindowPlacementTest, SelfTestAndSnapshotStoreNothing)
{
    const std::pair<const char*, bool> modes[] = {{"TAVREL_SELFTEST", false}, {"TAVREL_SNAPSHOT", true}};
    for (const auto& [variable, snapshot] : modes) {
        SCOPED_TRACE(variable);
        const Environment env{{QString::fromLatin1(variable), home() + QStringLiteral("/out")}};
        if (snapshot)
            Snapshot::setEnvForTesting(env);
        else
            setEnv(env);
        // The old frame still places the window in these modes; what must not happen is its copy
        // into the stored entries.
        UserDefaults::setFrame(QStringLiteral("TavrelMain"), QRect(100, 120, 600, 640));
        auto p = placement();
        p->restore();
        EXPECT_EQ(m_window->pos(), QPoint(100, 120));
        // Part of the window is over the edge here, so keepOnScreen() has a correction to make
        // that would otherwise be stored.
        m_window->move(1200, 500);
        p->keepOnScreen();
        p->save();
        EXPECT_FALSE(stored(laptopKey).isValid());
        // Both environments are emptied, so the next mode is tested with its own variable alone.
        Snapshot::setEnvForTesting(Environment{});
        setEnv({});
    }
}

} // namespace
