// The PAM edit runs against a copy of the PAM file and a fake sudo in a temporary folder; the
// fingerprint and lid readings come from fakes. Nothing here can reach /etc/pam.d.
#include "services/TouchIDSudo.h"
#include "model/Snapshot.h"
#include "model/StringTable.h"
#include "platform/SystemPrograms.h"
#include "support/FakeFingerprintSensor.h"
#include "support/FakeLidSensor.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

// GoogleTest finds this by the argument's type, so it stands outside the unnamed namespace below,
// where that lookup would miss it. Failed comparisons then show the kind and text instead of raw
// bytes.
[[maybe_unused]] static void PrintTo(const AdminResult& result, std::ostream* os)
{
    *os << static_cast<int>(result.kind) << " \"" << result.text.toStdString() << '"';
}

[[maybe_unused]] static void PrintTo(const TouchIDSudo::Availability& availability, std::ostream* os)
{
    *os << static_cast<int>(availability.kind) << " \"" << availability.reason.toStdString() << '"';
}

using Availability = TouchIDSudo::Availability;
using State = FingerprintSensor::State;

namespace {

QString dataFile(const char* name)
{
    return QStringLiteral(TAVREL_TEST_DATA "/touchid/") + QLatin1String(name);
}

// Stands on the line directly above the module line and marks it as ours. Disabling goes by this
// text, so a changed marker would leave the lines already written in place.
const QString marker = QStringLiteral("# Tavrel が書きました（sudo を Touch ID で通す設定）");
// Compared byte for byte in the tests below, spacing included.
const QString moduleLine = QStringLiteral("auth       sufficient     pam_fprintd.so");

// Gives each test its own folder with the PAM file, a copy of the fake sudo and that program's
// control files. The switch under test is aimed at those paths and takes its sensor readings from
// the two fakes.
class TouchIDSudoTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        StringTable::setForTesting(QHash<QString, QString>{}); // the keys themselves
        // The copy keeps the permissions of the original, so the script in the test data must
        // itself be executable.
        ASSERT_TRUE(QFile::copy(dataFile("fake-sudo"), sudo()));
        // The fake sudo takes its behaviour from this file next to it; a test that wants another
        // answer rewrites it before apply().
        setMode("admin");
        target({pamFile(), sudo()});
    }

    void TearDown() override
    {
        // This override is static and would outlive the fixture, so a snapshot value set by one
        // test would show up in the next.
        Snapshot::setEnvForTesting(std::nullopt);
        TempHomeTest::TearDown();
    }

    // The switch on `where`, with the fake sensors.
    void target(const TouchIDSudo::Target& where) { m_touchID.emplace(where, m_fingerprint, m_lid); }
    const TouchIDSudo& touchID() const { return *m_touchID; }

    QString pamFile() const { return m_dir.filePath(QStringLiteral("pam.d/sudo")); }
    QString sudo() const { return m_dir.filePath(QStringLiteral("sudo")); }
    void setMode(const char* mode) { writeFile(m_dir.filePath(QStringLiteral("mode")), mode); }
    void writePam(const QByteArray& text) { writeFile(pamFile(), text); }
    QByteArray pam() const { return readFile(pamFile()); }
    QByteArray debianPam() const { return readFile(dataFile("sudo")); }
    // What the fake sudo noted as the password it was given. Empty also serves as the sign that it
    // was not run.
    QByteArray passwordSeen() const { return readFile(m_dir.filePath(QStringLiteral("password-seen"))); }

    QTemporaryDir m_dir;
    FakeFingerprintSensor m_fingerprint;
    FakeLidSensor m_lid;
    // Optional so that target() can build it late and build it again with other paths. It is
    // declared after the sensors it uses and is therefore destroyed before them.
    std::optional<TouchIDSudo> m_touchID;
};

} // namespace

TEST_F(TouchIDSudoTest, EnabledOnlyByAModuleLineThatIsNotAComment)
{
    struct Case {
        const char* text;
        bool enabled;
    };
    // Spaces and tabs around the line do not matter, but a # as the first visible character
    // switches it off. The last case holds a perfectly good module line: the invalid bytes after
    // it make the whole file count as unreadable, so the answer is off.
    const Case cases[] = {
        {"#%PAM-1.0\n@include common-auth\n", false},
        {"# auth sufficient pam_fprintd.so\n@include common-auth\n", false},
        {"   #auth sufficient pam_fprintd.so\n", false},
        {"  \tauth       sufficient     pam_fprintd.so \t \n@include common-auth\n", true},
        {"# a comment\rauth sufficient pam_fprintd.so", true}, // any line break separates lines
        {"auth sufficient pam_fprintd.so\n\xff\xfe\n", false}, // not UTF-8: unreadable
    };
    for (const Case& c : cases) {
        writePam(c.text);
        EXPECT_EQ(touchID().isEnabled(), c.enabled) << c.text;
    }
    // No file gives the same answer as no module line, not an error.
    QFile::remove(pamFile());
    EXPECT_FALSE(touchID().isEnabled());
}

TEST_F(TouchIDSudoTest, EnablingPutsTheModuleBeforeThePasswordStep)
{
    writePam(debianPam());
    EXPECT_EQ(touchID().apply(true, QStringLiteral("right horse")), AdminResult::ok());
    EXPECT_EQ(passwordSeen(), "right horse");

    // The expected file is built from the original by one replacement and compared whole, so a
    // change to any other line would show. The module has to stand before the include, or the
    // password would be asked first.
    QByteArray expected = debianPam();
    expected.replace("@include common-auth\n",
                     (marker + QLatin1Char('\n') + moduleLine + QStringLiteral("\n@include common-auth\n")).toUtf8());
    EXPECT_EQ(pam(), expected);
    EXPECT_TRUE(touchID().isEnabled());
}

TEST_F(TouchIDSudoTest, DisablingRemovesOnlyOurMarkedLine)
{
    // The administrator's own module line (after the password step) is theirs, not ours.
    QByteArray own = debianPam();
    own.replace("@include common-auth\n", "@include common-auth\nauth optional pam_fprintd.so\n");
    writePam(own);
    ASSERT_TRUE(touchID().apply(true, QStringLiteral("right horse")).isOk());
    EXPECT_EQ(touchID().apply(false, QStringLiteral("right horse")), AdminResult::ok());
    // The file is back to the administrator's version byte for byte. Their own pam_fprintd line
    // survives because no marker stands above it.
    EXPECT_EQ(pam(), own);

    // Markers an earlier version left behind go too; a line of ours without its marker is not ours.
    writePam((marker + QLatin1Char('\n') + marker + QLatin1Char('\n') + moduleLine + QLatin1Char('\n') + marker +
              QStringLiteral("\n\n") + moduleLine + QLatin1Char('\n'))
                 .toUtf8());
    EXPECT_EQ(touchID().apply(false, QStringLiteral("right horse")), AdminResult::ok());
    // Of the six lines the first four go: two markers, the module line under the second, and the
    // marker after it. The blank line stays, and so does the last module line, since the line
    // above it is blank and not a marker.
    EXPECT_EQ(pam(), "\n" + moduleLine.toUtf8() + "\n");
}

TEST_F(TouchIDSudoTest, DisablingNeverDeletesTheFileAndAMissingFileIsFine)
{
    // The file holds nothing but our two lines, the one case where removing them leaves nothing
    // over.
    writePam((marker + QLatin1Char('\n') + moduleLine + QLatin1Char('\n')).toUtf8());
    EXPECT_EQ(touchID().apply(false, QStringLiteral("right horse")), AdminResult::ok());
    EXPECT_EQ(pam(), QByteArray()) << "sudo without its file would fall back to a stack that denies";

    QFile::remove(pamFile());
    // Disabling where there is no file is already done: it succeeds and must not create one.
    EXPECT_EQ(touchID().apply(false, QStringLiteral("right horse")), AdminResult::ok());
    EXPECT_FALSE(QFile::exists(pamFile()));
}

TEST_F(TouchIDSudoTest, EnablingTwiceAddsTheLineOnce)
{
    writePam(debianPam());
    ASSERT_TRUE(touchID().apply(true, QStringLiteral("right horse")).isOk());
    // Kept as the reference, since the second call has to succeed without changing a byte.
    const QByteArray once = pam();
    EXPECT_EQ(touchID().apply(true, QStringLiteral("right horse")), AdminResult::ok());
    EXPECT_EQ(pam(), once);
    EXPECT_EQ(pam().count(marker.toUtf8()), 1);
}

TEST_F(TouchIDSudoTest, ALinkedFileIsEditedWhereItPointsAndKeepsItsMode)
{
    // The real file lies in the same folder under another name, so the test can tell an edit of
    // the target from a replacement of the link.
    const QString real = m_dir.filePath(QStringLiteral("pam.d/sudo.real"));
    writeFile(real, debianPam());
    // An unusual mode on purpose: a file written anew with default permissions would hardly end up
    // as 0640.
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(real, pamFile()));

    ASSERT_TRUE(touchID().apply(true, QStringLiteral("right horse")).isOk());
    // Renaming a new file over the path would turn the link into a plain file and leave the real
    // one unedited; this and the next check rule out both.
    EXPECT_TRUE(QFileInfo(pamFile()).isSymLink());
    EXPECT_TRUE(readFile(real).contains(moduleLine.toUtf8()));
    ASSERT_TRUE(touchID().apply(false, QStringLiteral("right horse")).isOk());
    EXPECT_TRUE(QFileInfo(pamFile()).isSymLink());
    EXPECT_EQ(readFile(real), debianPam());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    // The mask drops the file type bits that stat puts in the same field and keeps the permission
    // bits with setuid, setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Looks for leftovers of a temporary file with a six-character suffix, which must not stay
    // behind in the PAM folder.
    EXPECT_TRUE(QDir(m_dir.filePath(QStringLiteral("pam.d"))).entryList({QStringLiteral("*.??????")}).isEmpty());
}

// sudo must keep a way in: a PAM file without a password step we know is not edited, and a
// missing one is not created (a stack of only the fingerprint module would lock sudo).
TEST_F(TouchIDSudoTest, EnablingLeavesAnUnknownOrMissingFileAlone)
{
    const QByteArray odd = "auth required pam_deny.so\n";
    writePam(odd);
    // The edit finds no password step to put the module before and ends with code 3, which the
    // user sees in the text. The file must be as it was.
    EXPECT_EQ(touchID().apply(true, QStringLiteral("right horse")),
              AdminResult::failed(QStringLiteral("変えられませんでした（終了コード 3）")));
    EXPECT_EQ(pam(), odd);

    QFile::remove(pamFile());
    EXPECT_FALSE(touchID().apply(true, QStringLiteral("right horse")).isOk());
    EXPECT_FALSE(QFile::exists(pamFile()));
}

TEST_F(TouchIDSudoTest, SudoFailuresBecomeTheirTexts)
{
    struct Case {
        const char* mode;
        const char* password;
        QString text;
    };
    // The first two get a text of their own. A failure without a message falls back to the exit
    // code, and a message that is not recognised is passed on as it is.
    const Case cases[] = {
        {"admin", "wrong", QStringLiteral("パスワードが違います")},
        {"standard", "right horse", QStringLiteral("このユーザーは管理者ではないため、変えられません")},
        {"silent", "right horse", QStringLiteral("変えられませんでした（終了コード 5）")},
        {"odd", "right horse", QStringLiteral("sudo: unable to resolve host box")},
    };
    // Written once for all the cases: each failure has to leave the file untouched, so the next
    // one starts from the same contents.
    writePam(debianPam());
    for (const Case& c : cases) {
        setMode(c.mode);
        EXPECT_EQ(touchID().apply(true, QString::fromUtf8(c.password)), AdminResult::failed(c.text)) << c.mode;
        EXPECT_EQ(pam(), debianPam()) << c.mode;
    }
}

TEST_F(TouchIDSudoTest, MissingSudoIsReported)
{
    // Only the sudo path is wrong, so the failure comes from starting the program and not from the
    // PAM file.
    target({pamFile(), m_dir.filePath(QStringLiteral("no-sudo"))});
    const AdminResult result = touchID().apply(true, QStringLiteral("right horse"));
    EXPECT_EQ(result.kind, AdminResult::Kind::failed);
    // Just the beginning is compared, since the reason after the colon is not part of what the
    // test fixes.
    EXPECT_TRUE(result.text.startsWith(QStringLiteral("sudo を起動できませんでした: "))) << result.text.toStdString();
}

// The sudo here only records that it ran: even a broken guard cannot reach the real file.
TEST_F(TouchIDSudoTest, TestModeNeverEditsTheSystemFile)
{
    setMode("record");
    target({QStringLiteral("/etc/pam.d/sudo"), sudo()});
    setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")}});
    EXPECT_EQ(touchID().apply(true, QStringLiteral("right horse")),
              AdminResult::failed(QStringLiteral("テストモードでは sudo の設定を変えません")));
    // An empty record shows that the refusal came before sudo was started, not from sudo itself.
    EXPECT_TRUE(passwordSeen().isEmpty());

    // The system's target, in tests, is only the sandboxed stand-in of the system file.
    EXPECT_EQ(TouchIDSudo::Target::system().file, SystemPrograms::sudoPamFile());
    EXPECT_NE(TouchIDSudo::Target::system().file, QStringLiteral("/etc/pam.d/sudo"));
}

TEST_F(TouchIDSudoTest, AvailabilityFollowsTheReaderThenTheLid)
{
    struct Case {
        State reader;
        bool lidClosed;
        Availability expected;
    };
    // The code is joined to its label by a no-break space (U+00A0); a plain space in these strings
    // would make the comparison fail.
    const QString noReader =
        QStringLiteral("今は Touch ID が使えません（MacBook を閉じているときなど）（コード\u00A0-6）");
    // The reader is asked first: when it is ready, a closed lid changes nothing. The lid matters
    // when there is no reader, where closed gives its own answer and open gives the general reason
    // with code -6.
    const Case cases[] = {
        {State::ready, true, Availability::available()},
        {State::noReader, true, Availability::lidClosed()},
        {State::noReader, false, Availability::unavailable(noReader)},
        {State::noFingers, false,
         Availability::unavailable(QStringLiteral("このユーザーに指紋が登録されていません（コード\u00A0-7）"))},
        {State::failed, false,
         Availability::unavailable(QStringLiteral("今は Touch ID が使えません（コード\u00A00）"))},
    };
    for (const Case& c : cases) {
        m_fingerprint.value = c.reader;
        m_lid.value = c.lidClosed;
        EXPECT_EQ(touchID().availability(), c.expected) << static_cast<int>(c.reader) << c.lidClosed;
    }
}

TEST_F(TouchIDSudoTest, SnapshotFakesTheStateOnlyWithAUsableValue)
{
    // The real answer is set to available, so any other result must come from the snapshot
    // variable, and an unusable value is seen to fall through to the sensor.
    m_fingerprint.value = State::ready;
    struct Case {
        const char* value;
        Availability expected;
    };
    // Whole numbers with either sign are taken as error codes, and the word lid as a closed lid.
    // Text, a leading space or a number too large for the type does not count, and the sensor
    // decides.
    const Case cases[] = {
        {"-6", Availability::unavailable(
                   QStringLiteral("今は Touch ID が使えません（MacBook を閉じているときなど）（コード\u00A0-6）"))},
        {"+5", Availability::unavailable(QStringLiteral("今は Touch ID が使えません（コード\u00A05）"))},
        {"lid", Availability::lidClosed()},
        {"", Availability::available()},
        {"six", Availability::available()},
        {" -6", Availability::available()},
        {"99999999999999999999", Availability::available()}, // overflows: not a number
    };
    for (const Case& c : cases) {
        // Both variables are set together because the error value has an effect only while
        // TAVREL_SNAPSHOT is there too.
        Snapshot::setEnvForTesting(
            Environment{{QStringLiteral("TAVREL_SNAPSHOT"), QStringLiteral("/tmp/x.png")},
                        {QStringLiteral("TAVREL_SNAPSHOT_TOUCHID_ERROR"), QString::fromUtf8(c.value)}});
        EXPECT_EQ(touchID().availability(), c.expected) << c.value;
    }
    // Without the snapshot mode the variable means nothing.
    Snapshot::setEnvForTesting(Environment{{QStringLiteral("TAVREL_SNAPSHOT_TOUCHID_ERROR"), QStringLiteral("lid")}});
    EXPECT_EQ(touchID().availability(), Availability::available());
}

TEST_F(TouchIDSudoTest, ReasonsOfTheTable)
{
    // These codes do not come from the sensor states tested above, so their texts are asked for
    // directly. Each reason ends with its code.
    EXPECT_EQ(TouchIDSudo::reason(-4),
              QStringLiteral("macOS が Touch ID を無効にしています（画面共有中 など）（コード\u00A0-4）"));
    EXPECT_EQ(TouchIDSudo::reason(-5), QStringLiteral("ログインパスワードが設定されていません（コード\u00A0-5）"));
    EXPECT_EQ(TouchIDSudo::reason(-8),
              QStringLiteral("指紋の読み取りがロック中です。パスワードで入り直すと解けます（コード\u00A0-8）"));
}

TEST_F(TouchIDSudoTest, LidClosedReadsTheSensorAndUnknownIsOpen)
{
    m_lid.value = true;
    EXPECT_TRUE(touchID().lidClosed());
    // A sensor that cannot tell counts as open, so a machine without a lid reading is not reported
    // as closed.
    m_lid.value = std::nullopt;
    EXPECT_FALSE(touchID().lidClosed());
}
