/*
 * Builds the application and help menus from a full and a minimal configuration and checks their
 * items, separators, keys and callbacks, then the about box and the lookup of translated titles.
 * Items are found by their Japanese title and triggered as a user would, and the effects are read
 * from the fixture's counters and its list of opened addresses. The lookup function, the default
 * locale, the bundle path and the window icon are process-wide, so a test has to set them before
 * it builds the menu or box that reads them.
 */
#include "MenusTest.h"

#include "platform/AppBundle.h"
#include "ui/ActionButton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

using StandardMenusTest = MenusTest;

// The items as the menu lists them: separators as "-".
QStringList layout(const QMenu& menu)
{
    QStringList out;
    for (const QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

TEST_F(StandardMenusTest, AppMenuLayouts)
{
    // The test owns this action and the menus merely list it; it is declared first so that it
    // outlives every menu built in the loop.
    QAction extra(QStringLiteral("extra"));
    struct Case {
        const char* name;
        Config config;
        QList<QAction*> extras;
        QStringList expected;
    };
    Config noSettings = full();
    // An empty callback leaves the settings item out. The extras then form the middle group alone,
    // between the same two separators.
    noSettings.showSettings = {};
    const QList<Case> cases{
        {"full",
         full(),
         {&extra},
         {"OVタヴレルについて", "アップデートを確認…", "-", "設定…", "extra", "-", "OVタヴレルを非表示", "-",
          "OVタヴレルを終了"}},
        {"minimal", minimal(), {}, {"OVタヴレルについて", "-", "OVタヴレルを非表示", "-", "OVタヴレルを終了"}},
        {"extras without settings",
         noSettings,
         {&extra},
         {"OVタヴレルについて", "アップデートを確認…", "-", "extra", "-", "OVタヴレルを非表示", "-",
          "OVタヴレルを終了"}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<QMenu> menu(StandardMenus::appMenuItem(c.config, c.extras));
        EXPECT_EQ(menu->title(), QStringLiteral("OVタヴレル")) << c.name;
        EXPECT_EQ(layout(*menu), c.expected) << c.name;
    }
}

TEST_F(StandardMenusTest, HelpMenuLayouts)
{
    QAction extra(QStringLiteral("extra"));
    Config reportOnly = minimal();
    reportOnly.report = StandardMenus::Report::mail(QStringLiteral("bugs@example.invalid"));
    struct Case {
        const char* name;
        Config config;
        QList<QAction*> extras;
        QStringList expected;
    };
    // A group without items takes its separator with it: the minimal menu is the release notes
    // item alone, with no "-" before or after it, and a report address adds just one separator and
    // one item.
    const QList<Case> cases{
        {"full",
         full(),
         {&extra},
         {"OVタヴレルヘルプ", "-", "改定履歴", "-", "不具合を報告", "OVタヴレルのウェブサイト", "-", "extra"}},
        {"minimal", minimal(), {}, {"改定履歴"}},
        {"report without help", reportOnly, {}, {"改定履歴", "-", "不具合を報告"}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<QMenu> menu(StandardMenus::helpMenuItem(c.config, c.extras));
        EXPECT_EQ(menu->title(), QStringLiteral("ヘルプ")) << c.name;
        EXPECT_EQ(layout(*menu), c.expected) << c.name;
        EXPECT_TRUE(item(*menu, QStringLiteral("改定履歴"))->isEnabled()) << c.name;
    }
}

TEST_F(StandardMenusTest, KeysAreTheControlEquivalents)
{
    const std::unique_ptr<QMenu> app(StandardMenus::appMenuItem(full()));
    EXPECT_EQ(item(*app, QStringLiteral("設定…"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    EXPECT_EQ(item(*app, QStringLiteral("OVタヴレルを非表示"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    EXPECT_EQ(item(*app, QStringLiteral("OVタヴレルを終了"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    for (const char* title : {"OVタヴレルについて", "アップデートを確認…"})
        EXPECT_TRUE(item(*app, QString::fromUtf8(title))->shortcut().isEmpty()) << title;

    const std::unique_ptr<QMenu> help(StandardMenus::helpMenuItem(full()));
    // The help item has two keys, so the whole list is read; shortcut() would return the first one
    // alone.
    const QList<QKeySequence> helpKeys = item(*help, QStringLiteral("OVタヴレルヘルプ"))->shortcuts();
    EXPECT_TRUE(helpKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Question)));
    EXPECT_TRUE(helpKeys.contains(QKeySequence(Qt::Key_F1)));
    for (const char* title : {"改定履歴", "不具合を報告", "OVタヴレルのウェブサイト"})
        EXPECT_TRUE(item(*help, QString::fromUtf8(title))->shortcut().isEmpty()) << title;
}

TEST_F(StandardMenusTest, ItemsRunTheirCallbacksAndTheUpdateItemIsKept)
{
    const std::unique_ptr<QMenu> menu(StandardMenus::appMenuItem(full()));
    // updateItem is shared by all menus, so it is compared while the menu just built is alive and
    // before another application menu could replace it.
    EXPECT_EQ(StandardMenus::updateItem.data(), item(*menu, QStringLiteral("アップデートを確認…")));
    item(*menu, QStringLiteral("アップデートを確認…"))->trigger();
    item(*menu, QStringLiteral("設定…"))->trigger();
    // Each item was triggered once, so a count of 1 also shows that no callback is connected
    // twice.
    EXPECT_EQ(m_checks, 1);
    EXPECT_EQ(m_settings, 1);

    const std::unique_ptr<QMenu> help(StandardMenus::helpMenuItem(full()));
    item(*help, QStringLiteral("OVタヴレルのウェブサイト"))->trigger();
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/apps/tavrel/"))});
}

TEST_F(StandardMenusTest, AboutShowsNameAndVersionWithTheApplicationsIcon)
{
    QPixmap icon(32, 32);
    icon.fill(Qt::red);
    // The about box takes its picture from the application's window icon, so one has to be set
    // before the box is made.
    QApplication::setWindowIcon(QIcon(icon));
    const std::unique_ptr<QMessageBox> box =
        StandardMenus::aboutBox(QStringLiteral("OVタヴレル"), QStringLiteral("1.22"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("OVタヴレルについて"));
    EXPECT_EQ(box->text(), QStringLiteral("OVタヴレル"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("バージョン 1.22"));
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon); // a picture of its own, not a warning sign
    EXPECT_FALSE(box->iconPixmap().isNull());
    // The icon belongs to the whole application and would otherwise stay for later tests.
    QApplication::setWindowIcon(QIcon());
}

// The box the menu item opens, as shown: its whole title fits a title bar that centres it between
// the window's three buttons (18 points each, 5 apart, 8 from the edge, 5 from the title), and its
// one button is the application's own.
TEST_F(StandardMenusTest, TheShownAboutBoxFitsItsTitleAndHasTheApplicationsButton)
{
    const std::unique_ptr<QMenu> menu(StandardMenus::appMenuItem(minimal()));
    // Plain values are copied out while the box is open, because the test reads them after
    // trigger() has returned and the box is closed.
    struct Seen {
        QRect geometry;
        QStringList wholeLabels; // shown without a cut
        QStringList buttons;     // "text|application's|icon"
        qsizetype pushButtons = -1;
    };
    std::optional<Seen> seen;
    QTimer timer;
    // Triggering the item runs the box modally and does not return until it closes, so the box is
    // examined from a timer whose ticks arrive in that nested event loop. A tick that comes before
    // the box is visible returns, and the next one, 10 ms later, tries again.
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the click, so that no further tick examines a closing box.
        timer.stop();
        Seen s{box->geometry(), {}, {}, box->findChildren<QPushButton*>().size()};
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            // A label counts as whole when its text, measured in its own font, is no wider than
            // the label; a text that is cut off stays out of the list, and the checks below then
            // miss it.
            if (label->isVisible() && label->fontMetrics().horizontalAdvance(label->text()) <= label->width())
                s.wholeLabels << label->text();
        }
        for (const QAbstractButton* b : box->buttons()) {
            s.buttons << QStringList{b->text(), qobject_cast<const ActionButton*>(b) ? "ours" : "stock",
                                     b->icon().isNull() ? "no icon" : "icon"}
                             .join(QLatin1Char('|'));
        }
        seen = s;
        // This ends the modal loop; without it trigger() would not return and the test would hang.
        box->buttons().constFirst()->click();
    });
    timer.start(10);
    item(*menu, QStringLiteral("OVタヴレルについて"))->trigger();
    // Still empty if no box was ever seen, in which case the reads below would have no value to
    // use.
    ASSERT_TRUE(seen);

    QFont titleBar = QApplication::font();
    titleBar.setPixelSize(14);
    // 8 + 54 + 10 + 5 = 77 pixels. The title is centred, so the same width must be free on its
    // other side too, and the box needs the title's width plus 154.
    const int buttonRow = 8 + 3 * 18 + 2 * 5 + 5;
    EXPECT_GE(seen->geometry.width(),
              QFontMetrics(titleBar).horizontalAdvance(QStringLiteral("OVタヴレルについて")) + 2 * buttonRow);
    EXPECT_TRUE(seen->wholeLabels.contains(QStringLiteral("OVタヴレル")));
    EXPECT_TRUE(seen->wholeLabels.contains(QStringLiteral("バージョン 1.22")));
    // The button is found through QAbstractButton above, so zero here beside one entry there means
    // that no stock push button is left in the box, not even a hidden one.
    EXPECT_EQ(seen->pushButtons, 0);
    EXPECT_EQ(seen->buttons, QStringList{QStringLiteral("OK|ours|no icon")});
}

TEST_F(StandardMenusTest, HideMinimisesTheApplicationsWindows)
{
    QWidget window;
    window.show();
    const std::unique_ptr<QMenu> menu(StandardMenus::appMenuItem(minimal()));
    item(*menu, QStringLiteral("OVタヴレルを非表示"))->trigger();
    // The window state may change some time after the trigger, so the test waits for it instead of
    // reading it once.
    ASSERT_TRUE(TestEnv::waitUntil([&window] { return window.isMinimized(); }));
}

TEST_F(StandardMenusTest, JapaneseTitlesAreTheirKeysAndNamesAreShownLiterally)
{
    // The brackets mark each text that went through the lookup. None appear in the titles below,
    // so Japanese titles are used as they stand.
    StandardMenus::localize = [](const QString& key) { return QStringLiteral("[") + key + QStringLiteral("]"); };
    Config config = full();
    // Qt menus read a single "&" as the mark of an access key, so it must come out doubled. The
    // "%@" inside the name looks like the placeholder the name is put into, and must not be filled
    // a second time.
    config.appName = QStringLiteral("A&B %@ 100%");
    const std::unique_ptr<QMenu> app(StandardMenus::appMenuItem(config));
    EXPECT_EQ(app->title(), QStringLiteral("A&&B %@ 100%"));
    EXPECT_EQ(titles(*app).first(), QStringLiteral("A&&B %@ 100%について"));
    const std::unique_ptr<QMenu> help(StandardMenus::helpMenuItem(config));
    EXPECT_EQ(titles(*help).first(), QStringLiteral("A&&B %@ 100%ヘルプ"));
}

// Another language: its own table first, the application's lookup for what the table lacks.
TEST_F(StandardMenusTest, OtherLanguagesUseTheirTableThenTheApplicationsLookup)
{
    QTemporaryDir bundle;
    QDir().mkpath(bundle.path() + QStringLiteral("/Contents/Resources/en.lproj"));
    // The table holds one key, so the second title looked up below is missing from it and has to
    // come from the application's lookup.
    writeFile(bundle.path() + QStringLiteral("/Contents/Resources/en.lproj/StandardMenus.json"),
              R"({"改定履歴": "Release Notes"})");
    AppBundle::setPathForTesting(bundle.path());
    // A default-constructed QLocale copies the current default, so it must be made before
    // setDefault() for the last line to restore the right one.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    StandardMenus::localize = [](const QString& key) { return QStringLiteral("[") + key + QStringLiteral("]"); };

    EXPECT_EQ(StandardMenus::L(QStringLiteral("改定履歴")), QStringLiteral("Release Notes"));
    EXPECT_EQ(StandardMenus::L(QStringLiteral("不具合を報告")), QStringLiteral("[不具合を報告]"));
    // The argument replaces "%@" inside the looked-up text, so the brackets enclose the finished
    // title.
    EXPECT_EQ(StandardMenus::L(QStringLiteral("%@ヘルプ"), QStringLiteral("A")), QStringLiteral("[Aヘルプ]"));

    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // The lookup function is still set, but with a Japanese locale the key itself is the answer.
    EXPECT_EQ(StandardMenus::L(QStringLiteral("不具合を報告")), QStringLiteral("不具合を報告"));
    AppBundle::setPathForTesting(QString::fromUtf8(TAVREL_TEST_BUNDLE));
    QLocale::setDefault(before);
}

} // namespace
