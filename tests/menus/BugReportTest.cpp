/*
 * Checks how a bug report is put together and sent: the environment text read from system files,
 * the report text around it, and the web, mail and copy roads that deliver it. The fixture gives
 * StandardMenus a temporary system root, so a test writes the files it needs before it asks for a
 * text. Addresses and alerts end up in the lists of MenusTest instead of on the desktop, and the
 * tests compare those.
 */
#include "MenusTest.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

class BugReportTest : public MenusTest {
protected:
    void SetUp() override
    {
        // The base TearDown sets the system root back to an empty path, so this class needs no
        // TearDown of its own.
        MenusTest::SetUp();
        StandardMenus::setSystemRootForTesting(m_root.path());
    }

    // The path must begin with a slash, since it is appended to the root as it stands. The part
    // before its last slash is created as a folder first: "/etc/os-release" makes "etc" under the
    // root.
    void put(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(m_root.path() + path.left(path.lastIndexOf(QLatin1Char('/'))));
        writeFile(m_root.path() + path, text);
    }

    static Config named(const QString& name, const QString& version)
    {
        Config config;
        config.appName = name;
        config.version = version;
        return config;
    }

    QTemporaryDir m_root;
};

TEST_F(BugReportTest, EnvironmentLinesFromTheSystemsFiles)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, QByteArray>> files;
        QString system;
        QString machine;
    };
    // PRETTY_NAME is expected even where NAME comes before it, and vendor and product are joined
    // by a space without their line ends. The device tree text is 30 characters long; the length
    // 31 keeps its final zero byte in the data, which must not reach the report.
    const QList<Case> cases{
        {"firmware names",
         {{"/etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"},
          {"/sys/class/dmi/id/sys_vendor", "LENOVO\n"},
          {"/sys/class/dmi/id/product_name", "20XW\n"}},
         "Debian GNU/Linux 12 (bookworm)",
         "LENOVO 20XW"},
        {"device tree, os-release in /usr/lib, unquoted",
         {{"/usr/lib/os-release", "PRETTY_NAME=Raspbian\n"},
          {"/proc/device-tree/model", QByteArray("Raspberry Pi 4 Model B Rev 1.4\0", 31)}},
         "Raspbian",
         "Raspberry Pi 4 Model B Rev 1.4"},
        {"nothing to read", {}, "?", "?"},
    };
    for (const Case& c : cases) {
        // A fresh root for each case keeps the cases apart: the first one's /etc/os-release would
        // otherwise still be there when the second expects the file in /usr/lib.
        QTemporaryDir root;
        StandardMenus::setSystemRootForTesting(root.path());
        for (const auto& [path, text] : c.files) {
            QDir().mkpath(root.path() + path.left(path.lastIndexOf(QLatin1Char('/'))));
            writeFile(root.path() + path, text);
        }
        EXPECT_EQ(StandardMenus::environmentText(named(QStringLiteral("A"), QStringLiteral("1.0"))),
                  QStringLiteral("アプリ: A 1.0\nmacOS: %1\nMac: %2").arg(c.system, c.machine))
            << c.name;
    }
}

// The labels of the system and machine lines come from the application's own table.
TEST_F(BugReportTest, ReportTextIsSevenLinesWithTheLinuxLabels)
{
    put(QStringLiteral("/etc/os-release"), "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    put(QStringLiteral("/sys/class/dmi/id/product_name"), "ThinkPad\n");
    // The keys are matched whole, with their colon and trailing space. TearDown puts back a
    // function that returns the key.
    StandardMenus::localize = [](const QString& key) {
        if (key == QLatin1String("macOS: "))
            return QStringLiteral("システム: ");
        if (key == QLatin1String("Mac: "))
            return QStringLiteral("機種: ");
        return key;
    };
    // The seven lines are a heading, two empty lines to write in, the environment heading and the
    // three environment lines. With no vendor file the machine is the product name alone, without
    // a leading space.
    EXPECT_EQ(StandardMenus::reportText(named(QStringLiteral("A"), QStringLiteral("1.0"))),
              QStringLiteral("起きたこと・手順:\n\n\nお使いの環境:\nアプリ: A 1.0\nシステム: Debian GNU/Linux 12 "
                             "(bookworm)\n機種: ThinkPad\n"));
}

TEST_F(BugReportTest, WebFormKeepsItsQueryAndGetsTheBodyEncoded)
{
    // These characters mean something in a query: unencoded, "&" would start a new item, "=" would
    // split one and "#" would end the query.
    put(QStringLiteral("/etc/os-release"), "PRETTY_NAME=\"a+b&c=d#e\"\n");
    const Config config = named(QStringLiteral("A"), QStringLiteral("1.0"));
    const std::optional<QUrl> url = StandardMenus::reportUrl(
        StandardMenus::Report::web(QUrl(QStringLiteral("https://example.invalid/contact/?type=bug"))), config);
    ASSERT_TRUE(url);
    const QString encoded = url->toString(QUrl::FullyEncoded);
    EXPECT_TRUE(encoded.startsWith(QStringLiteral("https://example.invalid/contact/?type=bug&body=")));
    EXPECT_TRUE(encoded.contains(QStringLiteral("a%2Bb%26c%3Dd%23e"))) << encoded.toStdString();
    // A form reads the text back as written.
    const QUrlQuery query(*url);
    EXPECT_EQ(query.queryItems().first().first, QStringLiteral("type"));
    // The value is taken fully encoded and decoded once here, because QUrlQuery leaves some
    // characters encoded in its default form.
    EXPECT_EQ(QUrl::fromPercentEncoding(query.queryItemValue(QStringLiteral("body"), QUrl::FullyEncoded).toUtf8()),
              StandardMenus::reportText(config));
}

TEST_F(BugReportTest, MailHasSubjectThenBody)
{
    // The "&" in the name has to become %26. Left raw, it would make the split below give three
    // items instead of two.
    const Config config = named(QStringLiteral("A&B"), QStringLiteral("1.0"));
    const std::optional<QUrl> url =
        StandardMenus::reportUrl(StandardMenus::Report::mail(QStringLiteral("bugs@example.invalid")), config);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url->path(), QStringLiteral("bugs@example.invalid"));
    const QStringList items = url->query(QUrl::FullyEncoded).split(QLatin1Char('&'));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], QStringLiteral("subject=A%26B") +
                            QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("の不具合の報告"))));
    EXPECT_TRUE(items[1].startsWith(QStringLiteral("body=")));
}

// The recorded addresses add up over the whole test: mail makes one, copying leaves it at one, and
// the menu item makes two.
TEST_F(BugReportTest, RoadsOpenOrCopy)
{
    Config config = full();
    StandardMenus::report(StandardMenus::Report::mail(QStringLiteral("bugs@example.invalid")), config);
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0].scheme(), QStringLiteral("mailto"));

    StandardMenus::report(StandardMenus::Report::copy(QString()), config);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), StandardMenus::reportText(config));
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_EQ(m_alerts[0].message, QStringLiteral("お使いの環境をコピーしました"));
    EXPECT_EQ(m_alerts[0].informative, QStringLiteral("\n貼り付けたあと、起きたことと手順を書き足してください。"));
    EXPECT_EQ(m_alerts[0].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(m_opened.size(), 1);

    // The menu item takes the configured road.
    const std::unique_ptr<QMenu> menu(StandardMenus::helpMenuItem(config));
    // The item is found by its title, and full() configures a web report, so the second address is
    // the contact form and not mail.
    item(*menu, QStringLiteral("不具合を報告"))->trigger();
    ASSERT_EQ(m_opened.size(), 2);
    EXPECT_TRUE(m_opened[1].toString().startsWith(QStringLiteral("https://example.invalid/contact/?type=bug&body=")));
}

} // namespace
