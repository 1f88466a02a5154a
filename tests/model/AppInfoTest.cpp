/*
 * Writes small application folders into a temporary home and checks which name and version the
 * application reads from them. The display name is looked for in the localized list, then in
 * Info.plist, and falls back to a built-in one, while the version ignores the folder altogether.
 * The plist reader underneath is tested on its own for nested values and escaped characters.
 */
#include "model/AppInfo.h"
#include "model/InfoPlist.h"
#include "platform/AppBundle.h"
#include "support/TestEnv.h"

#include <QRegularExpression>

namespace {

// The entries are pasted in as raw XML, so a caller has to escape characters such as "&" itself.
QByteArray plist(const QByteArray& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries +
           "</dict>\n</plist>\n";
}

} // namespace

class AppInfoTest : public TempHomeTest {
protected:
    // A bundle with the given Info.plist and, when not empty, a Japanese localized information list.
    QString bundle(const QByteArray& info, const QByteArray& localized = {})
    {
        // The counter gives each call a folder of its own, Tavrel1.app, Tavrel2.app and so on, so
        // no case reads a file that an earlier one left.
        const QString path = home() + QStringLiteral("/Tavrel%1.app").arg(++m_count);
        // Null and empty differ here: a default QByteArray() writes no Info.plist at all, while an
        // empty but non-null one would write an empty file.
        if (!info.isNull())
            writeFile(path + QStringLiteral("/Contents/Info.plist"), info);
        if (!localized.isEmpty())
            writeFile(path + QStringLiteral("/Contents/Resources/ja.lproj/InfoPlist.json"), localized);
        return path;
    }

private:
    int m_count = 0;
};

TEST_F(AppInfoTest, DisplayNameComesFromTheLocalizedListThenInfoPlistThenTheBuiltInName)
{
    const QByteArray named = plist("<key>CFBundleName</key><string>Plain</string>\n"
                                   "<key>CFBundleDisplayName</key><string>Tavrel</string>\n");
    // CFBundleName is present but must not stand in for a missing display name; if it did, "Plain"
    // would turn up in the results.
    const QByteArray unnamed = plist("<key>CFBundleName</key><string>Plain</string>\n");
    const QByteArray notAString = plist("<key>CFBundleDisplayName</key><array><string>X</string></array>\n"
                                        "<key>CFBundleName</key><string>Plain</string>\n");
    const struct {
        const char* what;
        QByteArray info;
        QByteArray localized;
        QString expected;
    } cases[] = {
        {"no folder contents", QByteArray(), {}, QStringLiteral("OV Tavrel")},
        {"no display name", unnamed, {}, QStringLiteral("OV Tavrel")},
        {"display name in Info.plist", named, {}, QStringLiteral("Tavrel")},
        {"localized wins", named, R"({"CFBundleDisplayName": "OVタヴレル"})", QStringLiteral("OVタヴレル")},
        {"localized not a string", named, R"({"CFBundleDisplayName": 5})", QStringLiteral("Tavrel")},
        {"localized without the key", unnamed, R"({"Other": "x"})", QStringLiteral("OV Tavrel")},
        {"Info.plist value not a string", notAString, {}, QStringLiteral("OV Tavrel")},
        {"Info.plist not XML", "CFBundleDisplayName=Tavrel", {}, QStringLiteral("OV Tavrel")},
    };
    // A value of the wrong type counts as missing at each step: the number 5 in the localized list
    // falls through to Info.plist, and an array there falls through to the built-in name.
    for (const auto& c : cases)
        EXPECT_EQ(AppInfo::nameInBundle(bundle(c.info, c.localized)), c.expected) << c.what;
}

TEST_F(AppInfoTest, InfoPlistKeepsTopLevelStringsAndSkipsNestedValues)
{
    // The inner dictionary has a CFBundleName too. It must not be taken for the outer one, and
    // skipping it must leave the reader in the right place for the key that follows.
    const QString path = bundle(plist("<key>CFBundleIdentifier</key><string>jp.hedmarsk.tavrel</string>\n"
                                      "<key>Nested</key><dict><key>CFBundleName</key><string>Inner</string></dict>\n"
                                      "<key>CFBundleName</key><string>Outer &amp; more</string>\n"));
    const InfoPlist::Values values = InfoPlist::read(path + QStringLiteral("/Contents/Info.plist"));
    EXPECT_EQ(InfoPlist::string(values, QStringLiteral("CFBundleIdentifier")), QStringLiteral("jp.hedmarsk.tavrel"));
    EXPECT_EQ(InfoPlist::string(values, QStringLiteral("CFBundleName")), QStringLiteral("Outer & more"));
    // A nested value keeps its key in the result, but reading it as a string gives an empty one.
    EXPECT_TRUE(values.contains(QStringLiteral("Nested")));
    EXPECT_EQ(InfoPlist::string(values, QStringLiteral("Nested")), QString());
}

TEST_F(AppInfoTest, VersionIsTheBuiltOneWhateverTheFolderSays)
{
    const QString built = AppInfo::version();
    // At least two groups of digits are needed: "1.22" matches, "1" and "1.22b" do not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+(\\.\\d+)+$")).match(built).hasMatch()) << built.toStdString();
    // The folder now claims 9.9 and 99, so a version read from it would show up in the next
    // comparison.
    AppBundle::setPathForTesting(bundle(plist("<key>CFBundleShortVersionString</key><string>9.9</string>\n"
                                              "<key>CFBundleVersion</key><string>99</string>\n")));
    EXPECT_EQ(AppInfo::version(), built);
    AppBundle::setPathForTesting(QStringLiteral(TAVREL_TEST_BUNDLE));
}
