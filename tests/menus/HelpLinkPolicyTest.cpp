/*
 * Checks what the help does with addresses: marking web help with app=1, telling whether an
 * address belongs to the help, taking the marker off for the browser, and choosing between loading
 * a page, opening it outside and refusing it. Those tests are mostly tables of addresses and
 * expected results, and need neither a window nor a server. The last test looks at the HTML of the
 * offline page, with a temporary bundle that supplies a translated text.
 */
#include "MenusTest.h"

#include "menus/HelpLinkPolicy.h"
#include "platform/AppBundle.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

namespace {

using Policy = StandardMenus::HelpLinkPolicy;
using Navigation = Policy::Navigation;

// The home carries the marker, as web help does. The query plays no part in the inside check, and
// the address handed to the browser comes without it.
const QUrl helpHome(QStringLiteral("https://example.invalid/apps/tavrel/help/?app=1"));

TEST(HelpUrlTest, WebHelpCarriesTheMarkerOnce)
{
    // An item named "app" stops the marker from being added, whatever its value, so app=2 stays as
    // it is. The whole name counts: "application" is another item, and that address still gets
    // app=1 after it.
    const QList<std::pair<QString, QString>> cases{
        {"https://example.invalid/apps/tavrel/help/", "https://example.invalid/apps/tavrel/help/?app=1"},
        {"https://example.invalid/help/?lang=ja", "https://example.invalid/help/?lang=ja&app=1"},
        {"https://example.invalid/help/?app=2", "https://example.invalid/help/?app=2"},
        {"https://example.invalid/help/?x=1&app=1#top", "https://example.invalid/help/?x=1&app=1#top"},
        {"https://example.invalid/help/?application=1", "https://example.invalid/help/?application=1&app=1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(StandardMenus::helpUrl(QUrl(in)).toString(QUrl::FullyEncoded), out) << in.toStdString();
}

TEST(HelpLinkPolicyTest, InsideMeansSameSchemeHostAndPathUnderTheHome)
{
    const Policy policy(helpHome);
    // The home's path ends in a slash, so the same path without the slash is outside, as is the
    // parent folder. A query or fragment after an inside path changes nothing.
    const QList<std::pair<QString, bool>> cases{
        {"https://example.invalid/apps/tavrel/help/", true},
        {"https://example.invalid/apps/tavrel/help/lid.html?x=1#a", true},
        {"https://example.invalid/apps/tavrel/help", false},
        {"https://example.invalid/apps/tavrel/", false},
        {"http://example.invalid/apps/tavrel/help/", false},
        {"https://other.invalid/apps/tavrel/help/", false},
        {"https://Example.invalid/apps/tavrel/help/", true}, // QUrl keeps host names in lower case
    };
    for (const auto& [url, inside] : cases)
        EXPECT_EQ(policy.isInside(QUrl(url)), inside) << url.toStdString();

    // A home that is a page: its folder is the help.
    const Policy page(QUrl(QStringLiteral("https://example.invalid/help/index.html")));
    // The folder is the path up to its last slash, here "/help/". Comparing with "/help" alone
    // would also let "/helpx/" in.
    EXPECT_TRUE(page.isInside(QUrl(QStringLiteral("https://example.invalid/help/other.html"))));
    EXPECT_FALSE(page.isInside(QUrl(QStringLiteral("https://example.invalid/helpx/"))));

    // With a local home, folders are not compared: a file in another folder counts as inside, and
    // a web address does not.
    const Policy local(QUrl::fromLocalFile(QStringLiteral("/tmp/help.html")));
    EXPECT_TRUE(local.isInside(QUrl::fromLocalFile(QStringLiteral("/elsewhere/x.html"))));
    EXPECT_FALSE(local.isInside(QUrl(QStringLiteral("https://example.invalid/"))));
}

TEST(HelpLinkPolicyTest, ForBrowserDropsEveryMarker)
{
    // Items named "app" go whatever their value, so "app=1&x=2&app=3" leaves "x=2". If nothing is
    // left, the question mark goes too. What remains keeps its encoding: %2B must not turn into a
    // plus sign.
    const QList<std::pair<QString, QString>> cases{
        {"https://example.invalid/apps/tavrel/?app=1", "https://example.invalid/apps/tavrel/"},
        {"https://example.invalid/a?app=1&x=2&app=3", "https://example.invalid/a?x=2"},
        {"https://example.invalid/a?x=a%2Bb", "https://example.invalid/a?x=a%2Bb"},
        {"https://example.invalid/a#f", "https://example.invalid/a#f"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Policy::forBrowser(QUrl(in)).toString(QUrl::FullyEncoded), out) << in.toStdString();
}

TEST(HelpLinkPolicyTest, NavigationDecisions)
{
    const Policy policy(helpHome);
    const auto browser = [](const char* url) { return std::optional<QUrl>(QUrl(QString::fromUtf8(url))); };
    // The expected decision pairs whether the help window loads the address itself with the
    // address to open outside, if there is one.
    struct Case {
        const char* url;
        Navigation navigation;
        Policy::Decision expected;
    };
    const QList<Case> cases{
        {"", Navigation::linkClicked, {false, std::nullopt}},
        {"standardmenus-open:open",
         Navigation::linkClicked,
         {false, browser("https://example.invalid/apps/tavrel/help/")}},
        {"about:blank", Navigation::other, {true, std::nullopt}},
        {"https://example.invalid/apps/tavrel/help/lid.html", Navigation::other, {true, std::nullopt}},
        {"https://example.invalid/apps/tavrel/?app=1",
         Navigation::linkClicked,
         {false, browser("https://example.invalid/apps/tavrel/")}},
        {"https://other.invalid/x?app=1&q=1", Navigation::linkClicked, {false, browser("https://other.invalid/x?q=1")}},
        {"https://other.invalid/x", Navigation::other, {false, std::nullopt}},
        {"http://other.invalid/x", Navigation::linkClicked, {false, browser("http://other.invalid/x")}},
        {"mailto:help@example.invalid?subject=a&app=1",
         Navigation::linkClicked,
         {false, browser("mailto:help@example.invalid?subject=a")}},
        // Any other scheme never reaches the opener.
        {"javascript:alert(1)", Navigation::linkClicked, {false, std::nullopt}},
        {"file:///etc/passwd", Navigation::linkClicked, {false, std::nullopt}},
        {"data:text/html,<script>alert(1)</script>", Navigation::linkClicked, {false, std::nullopt}},
        {"ssh://other.invalid/", Navigation::linkClicked, {false, std::nullopt}},
        {"JavaScript:alert(1)", Navigation::linkClicked, {false, std::nullopt}},
    };
    // The count below is meant for this table alone, so lines logged earlier have to go first.
    TestEnv::logLines().clear();
    for (const Case& c : cases)
        EXPECT_EQ(policy.decide(QUrl(QString::fromUtf8(c.url)), c.navigation), c.expected) << c.url;
    // One line for each refused link, the address on it.
    const QStringList refused = TestEnv::logLines().filter(QStringLiteral("StandardMenus: このリンクは開きません: "));
    // The five are the two spellings of javascript, file, data and ssh. The empty address and the
    // unclicked outside page are turned down without such a line.
    EXPECT_EQ(refused.size(), 5) << TestEnv::logLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(refused.value(0).endsWith(QStringLiteral("javascript:alert(1)"))) << refused.value(0).toStdString();
    for (const QString& line : refused)
        EXPECT_FALSE(line.contains(QLatin1Char('\n')));
}

using HelpOfflineTest = MenusTest;

TEST_F(HelpOfflineTest, OfflinePageIsEscapedAndOnlyForWebHelp)
{
    const std::optional<QString> page = Policy(helpHome).offlinePage(false);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->contains(QStringLiteral("<h1>ヘルプを読み込めませんでした</h1>")));
    EXPECT_TRUE(page->contains(QStringLiteral("href=\"standardmenus-open:open\">ブラウザで開く</a>")));
    EXPECT_TRUE(page->contains(QStringLiteral("lang=\"ja\"")));
    EXPECT_FALSE(Policy(QUrl::fromLocalFile(QStringLiteral("/tmp/h.html"))).offlinePage(false));

    // A translated text is written as text, never as markup.
    QTemporaryDir bundle;
    QDir().mkpath(bundle.path() + QStringLiteral("/Contents/Resources/en.lproj"));
    // The translation holds a tag, an ampersand and quotation marks, so the check below sees each
    // of them escaped.
    writeFile(bundle.path() + QStringLiteral("/Contents/Resources/en.lproj/StandardMenus.json"),
              R"({"ブラウザで開く": "<b>Open</b> & \"go\""})");
    AppBundle::setPathForTesting(bundle.path());
    // A default-constructed QLocale copies the current default, which is what gets put back later.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString escaped = Policy::offlineHtml(true);
    // The default locale and the bundle path belong to the whole process. Left as they are, later
    // tests would look up English texts in a folder that is deleted with this test.
    QLocale::setDefault(before);
    AppBundle::setPathForTesting(QString::fromUtf8(TAVREL_TEST_BUNDLE));
    EXPECT_TRUE(escaped.contains(QStringLiteral("&lt;b&gt;Open&lt;/b&gt; &amp; &quot;go&quot;")))
        << escaped.toStdString();
    EXPECT_TRUE(escaped.contains(QStringLiteral("#9db8d3"))); // the dark accent
}

} // namespace
