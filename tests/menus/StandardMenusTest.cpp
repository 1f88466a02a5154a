#include "menus/StandardMenus.h"

#include "engine/Alerts.h"
#include "platform/AppBundle.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include <memory>

namespace {

using Config = StandardMenus::Config;

class StandardMenusTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        StandardMenus::openUrl = [this](const QUrl& url) { m_opened << url; };
        Alerts::setPresenterForTesting([this](const AlertContent& content) {
            m_alerts << content;
            return 0;
        });
    }

    void TearDown() override
    {
        StandardMenus::openUrl = [](const QUrl&) {};
        StandardMenus::localize = [](const QString& key) { return key; };
        Alerts::setPresenterForTesting({});
        TempHomeTest::TearDown();
    }

    Config full()
    {
        return Config{QStringLiteral("OVタヴレル"),
                      QStringLiteral("1.22"),
                      StandardMenus::Help::web(QUrl(QStringLiteral("https://example.invalid/help/"))),
                      StandardMenus::Report::web(QUrl(QStringLiteral("https://example.invalid/contact/?type=bug"))),
                      QUrl(QStringLiteral("https://example.invalid/apps/tavrel/")),
                      [this] { ++m_checks; },
                      [this] { ++m_settings; },
                      std::nullopt};
    }

    static Config minimal()
    {
        return Config{QStringLiteral("OVタヴレル"), QStringLiteral("1.22"), {}, {}, {}, {}, {}, {}};
    }

    // The titles of the items, separators left out.
    static QStringList titles(const QMenu& menu)
    {
        QStringList out;
        for (const QAction* a : menu.actions()) {
            if (!a->isSeparator())
                out << a->text();
        }
        return out;
    }

    static QAction* item(const QMenu& menu, const QString& title)
    {
        for (QAction* a : menu.actions()) {
            if (a->text() == title)
                return a;
        }
        ADD_FAILURE() << "no item " << title.toStdString();
        static QAction none;
        return &none;
    }

    QList<QUrl> m_opened;
    QList<AlertContent> m_alerts;
    int m_checks = 0;
    int m_settings = 0;
};

TEST_F(StandardMenusTest, AppMenuHoldsTheItemsThatAreConfigured)
{
    QAction extra(QStringLiteral("extra"));
    const std::unique_ptr<QMenu> menu(StandardMenus::appMenuItem(full(), {&extra}));
    EXPECT_EQ(menu->title(), QStringLiteral("OVタヴレル"));
    EXPECT_EQ(titles(*menu), (QStringList{"OVタヴレルについて", "アップデートを確認…", "設定…", "extra",
                                          "OVタヴレルを非表示", "OVタヴレルを終了"}));

    const std::unique_ptr<QMenu> bare(StandardMenus::appMenuItem(minimal(), {}));
    EXPECT_EQ(titles(*bare), (QStringList{"OVタヴレルについて", "OVタヴレルを非表示", "OVタヴレルを終了"}));
}

TEST_F(StandardMenusTest, AppMenuKeysAreTheControlEquivalents)
{
    const std::unique_ptr<QMenu> menu(StandardMenus::appMenuItem(full(), {}));
    EXPECT_EQ(item(*menu, QStringLiteral("設定…"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    EXPECT_EQ(item(*menu, QStringLiteral("OVタヴレルを非表示"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    EXPECT_EQ(item(*menu, QStringLiteral("OVタヴレルを終了"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_TRUE(item(*menu, QStringLiteral("OVタヴレルについて"))->shortcut().isEmpty());
}

TEST_F(StandardMenusTest, AppMenuItemsRunTheirActions)
{
    const std::unique_ptr<QMenu> menu(StandardMenus::appMenuItem(full(), {}));
    item(*menu, QStringLiteral("アップデートを確認…"))->trigger();
    item(*menu, QStringLiteral("設定…"))->trigger();
    EXPECT_EQ(m_checks, 1);
    EXPECT_EQ(m_settings, 1);

    item(*menu, QStringLiteral("OVタヴレルについて"))->trigger();
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_EQ(m_alerts[0].message, QStringLiteral("OVタヴレル"));
    EXPECT_EQ(m_alerts[0].informative, QStringLiteral("バージョン 1.22"));
}

TEST_F(StandardMenusTest, HideMinimisesTheApplicationsWindows)
{
    QWidget window;
    window.show();
    const std::unique_ptr<QMenu> menu(StandardMenus::appMenuItem(minimal(), {}));
    item(*menu, QStringLiteral("OVタヴレルを非表示"))->trigger();
    ASSERT_TRUE(TestEnv::waitUntil([&window] { return window.isMinimized(); }));
}

TEST_F(StandardMenusTest, TextsAreLookedUpAndShownLiterally)
{
    StandardMenus::localize = [](const QString& key) { return QStringLiteral("[") + key + QStringLiteral("]"); };
    Config config = full();
    config.appName = QStringLiteral("A&B");
    const std::unique_ptr<QMenu> app(StandardMenus::appMenuItem(config, {}));
    EXPECT_EQ(app->title(), QStringLiteral("A&&B"));
    EXPECT_EQ(titles(*app).first(), QStringLiteral("[A&&Bについて]"));
    const std::unique_ptr<QMenu> help(StandardMenus::helpMenuItem(config, {}));
    EXPECT_EQ(help->title(), QStringLiteral("[ヘルプ]"));
    EXPECT_EQ(titles(*help).first(), QStringLiteral("[A&&Bヘルプ]"));
}

TEST_F(StandardMenusTest, HelpMenuHoldsTheItemsThatAreConfigured)
{
    QAction extra(QStringLiteral("extra"));
    const std::unique_ptr<QMenu> menu(StandardMenus::helpMenuItem(full(), {&extra}));
    EXPECT_EQ(menu->title(), QStringLiteral("ヘルプ"));
    EXPECT_EQ(titles(*menu),
              (QStringList{"OVタヴレルヘルプ", "改定履歴", "不具合を報告", "OVタヴレルのウェブサイト", "extra"}));
    const QList<QKeySequence> helpKeys = item(*menu, QStringLiteral("OVタヴレルヘルプ"))->shortcuts();
    EXPECT_TRUE(helpKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Question)));
    EXPECT_TRUE(helpKeys.contains(QKeySequence(Qt::Key_F1)));

    const std::unique_ptr<QMenu> bare(StandardMenus::helpMenuItem(minimal(), {}));
    EXPECT_EQ(titles(*bare), QStringList{"改定履歴"});
    EXPECT_FALSE(item(*bare, QStringLiteral("改定履歴"))->isEnabled());
}

TEST_F(StandardMenusTest, HelpItemsOpenTheirPages)
{
    const std::unique_ptr<QMenu> menu(StandardMenus::helpMenuItem(full(), {}));
    item(*menu, QStringLiteral("OVタヴレルヘルプ"))->trigger();
    item(*menu, QStringLiteral("不具合を報告"))->trigger();
    item(*menu, QStringLiteral("OVタヴレルのウェブサイト"))->trigger();
    EXPECT_EQ(m_opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/help/")),
                                     QUrl(QStringLiteral("https://example.invalid/contact/?type=bug")),
                                     QUrl(QStringLiteral("https://example.invalid/apps/tavrel/"))}));
}

TEST_F(StandardMenusTest, OtherHelpAndReportKinds)
{
    Config config = full();
    config.help = StandardMenus::Help::local(QStringLiteral("help.html"));
    config.report = StandardMenus::Report::mail(QStringLiteral("bugs@example.invalid"));
    std::unique_ptr<QMenu> menu(StandardMenus::helpMenuItem(config, {}));
    item(*menu, QStringLiteral("OVタヴレルヘルプ"))->trigger();
    item(*menu, QStringLiteral("不具合を報告"))->trigger();
    EXPECT_EQ(m_opened, (QList<QUrl>{QUrl::fromLocalFile(AppBundle::resourcesPath() + QStringLiteral("/help.html")),
                                     QUrl(QStringLiteral("mailto:bugs@example.invalid"))}));

    config.report = StandardMenus::Report::copy(QStringLiteral("OVタヴレル 1.22"));
    menu.reset(StandardMenus::helpMenuItem(config, {}));
    item(*menu, QStringLiteral("不具合を報告"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("OVタヴレル 1.22"));
    EXPECT_EQ(m_opened.size(), 2);
}

} // namespace
