// Downloading, checking and unpacking an archive: every failure with its texts, the order of the
// callbacks, cancelling, and the work folder.
#include "UpdateInstallSupport.h"

#include "StreamingServer.h"
#include "support/LoopbackServer.h"
#include "update/UpdateNetwork.h"

#include <QDirIterator>

namespace {

using Failure = UpdateInstaller::Failure;

const QString reinstall = QStringLiteral("ダウンロードページから、もう一度インストールしてください。");
// One text for a missing signature, locally or on the server, and for one made with another key.
const Failure signatureFailure{QStringLiteral("署名を確認できませんでした。"),
                               QStringLiteral("ダウンロードしたものが、開発元の署名と一致しません。ダウンロードページか"
                                              "ら、もう一度インストールしてください。")};

// Tests run the installer through install(), whose callbacks are noted in m_calls in the order
// they come, and look for leftover work folders under the home's tmp folder. Tests that must act
// during a download call download() on the installer themselves.
class UpdateDownloadTest : public UpdateInstallTest {
protected:
    void SetUp() override
    {
        UpdateInstallTest::SetUp();
        // The test mode lets the installer use plain http on this machine; without it such an
        // address is refused.
        setEnv({{QStringLiteral("TAVREL_TEST_NO_ADMIN"), QStringLiteral("1")}});
    }

    Failure failureOf(const UpdateInstaller::Result& result)
    {
        // A wrong kind of result is recorded and an empty Failure returned, because std::get on
        // the other alternative would throw and end the test early.
        EXPECT_TRUE(std::holds_alternative<Failure>(result));
        return std::holds_alternative<Failure>(result) ? std::get<Failure>(result) : Failure{};
    }

    QString bundleOf(const UpdateInstaller::Result& result)
    {
        // Prints the failure's own text, so a refused archive shows its reason in the test output.
        EXPECT_TRUE(std::holds_alternative<QString>(result))
            << (std::holds_alternative<Failure>(result) ? std::get<Failure>(result).description().toStdString() : "");
        return std::holds_alternative<QString>(result) ? std::get<QString>(result) : QString();
    }

    // Empty until the completion callback has come, which is what the waits of the size test look
    // for.
    std::optional<UpdateInstaller::Result> m_result;
};

TEST_F(UpdateDownloadTest, ASignedArchiveOfANewerVersionIsVerified)
{
    const QString zip = signedZip(QStringLiteral("Tavrel.zip"), bundle(QStringLiteral("Tavrel.app")));
    const QString app = bundleOf(install(QUrl::fromLocalFile(zip)));
    EXPECT_TRUE(app.endsWith(QStringLiteral("/x/Tavrel.app"))) << app.toStdString();
    // The whole list is compared, so a small local archive has to report its progress exactly
    // once.
    EXPECT_EQ(m_calls,
              (QStringList{QStringLiteral("progress"), QStringLiteral("verifying"), QStringLiteral("completion")}));
    // The work folder stays for the replacement and is the user's alone.
    ASSERT_EQ(workFolders().size(), 1);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(home() + QStringLiteral("/tmp/") + workFolders().first()).constData(), &st), 0);
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so 0700 rules
    // out those as well as access by others.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(workFolders().first().contains(QRegularExpression(QStringLiteral(
        "^update-jp\\.hedmarsk\\.tavrel-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))));
}

TEST_F(UpdateDownloadTest, FailuresCarryTheirTextsAndRemoveTheWorkFolder)
{
    unsigned char otherPublic[crypto_sign_PUBLICKEYBYTES];
    unsigned char otherSecret[crypto_sign_SECRETKEYBYTES];
    // A valid key pair that is not the one the installer checks against: the signature made with
    // it is well formed and still has to be refused.
    crypto_sign_keypair(otherPublic, otherSecret);

    // Headline and detail are compared in full unless detailContains is set; then the detail only
    // has to contain that text.
    struct Case {
        const char* name;
        QList<ZipEntry> entries;
        Failure expected;
        bool sign = true;
        QString detailContains = {};
    };
    QList<ZipEntry> escaping = bundle(QStringLiteral("Tavrel.app"));
    // Added to a bundle that is otherwise fine, as are the links below, so that only the extra
    // entry can cause the refusal.
    escaping << ZipEntry{QStringLiteral("../evil"), "x"};
    QList<ZipEntry> absoluteLink = bundle(QStringLiteral("Tavrel.app"));
    absoluteLink << ZipEntry{QStringLiteral("Tavrel.app/Contents/passwd"), "/etc/passwd", 0777, ZipEntry::Type::link};
    QList<ZipEntry> leavingLink = bundle(QStringLiteral("Tavrel.app"));
    // Seen from Tavrel.app, the first step up is the unpack folder, the second leaves it and the
    // third leaves the work folder.
    leavingLink << ZipEntry{QStringLiteral("Tavrel.app/up"), "../../..", 0777, ZipEntry::Type::link};
    // The right app lies inside another one. Only apps at the top of the archive count, so this
    // must end as if it were not there.
    QList<ZipEntry> nestedOnly = bundle(QStringLiteral("Other.app"), QStringLiteral("jp.example.other"));
    nestedOnly << bundle(QStringLiteral("Other.app/Contents/Resources/Tavrel.app"));
    // Identifier and version are right, so the archive passes those checks and fails only at the
    // later one, because a shell script stands where the program should be.
    const QList<ZipEntry> notProgram = bundle(QStringLiteral("Tavrel.app"), QStringLiteral("jp.hedmarsk.tavrel"),
                                              QStringLiteral("99.1"), "#!/bin/sh\n");
    const QList<Case> cases{
        {"unsigned", bundle(QStringLiteral("Tavrel.app")), signatureFailure, false},
        {"foreign key", bundle(QStringLiteral("Tavrel.app")), signatureFailure, false},
        {"dot dot",
         escaping,
         {QStringLiteral("ダウンロードしたファイルを展開できませんでした。"), {}},
         true,
         QStringLiteral("../evil")},
        {"absolute link",
         absoluteLink,
         {QStringLiteral("ダウンロードしたファイルを展開できませんでした。"), {}},
         true,
         QStringLiteral("passwd")},
        {"link leaving",
         leavingLink,
         {QStringLiteral("ダウンロードしたファイルを展開できませんでした。"), {}},
         true,
         QStringLiteral("Tavrel.app/up")},
        {"another app",
         bundle(QStringLiteral("Tavrel.app"), QStringLiteral("jp.example.other")),
         {QStringLiteral("ダウンロードしたファイルに、このアプリが入っていませんでした。"), reinstall}},
        {"nested",
         nestedOnly,
         {QStringLiteral("ダウンロードしたファイルに、このアプリが入っていませんでした。"), reinstall}},
        {"same version",
         bundle(QStringLiteral("Tavrel.app"), QStringLiteral("jp.hedmarsk.tavrel"), QStringLiteral("1.22")),
         {QStringLiteral("ダウンロードしたものが、新しいバージョンではありませんでした。"),
          QStringLiteral("中身のバージョン: 1.22")}},
        {"no version",
         bundle(QStringLiteral("Tavrel.app"), QStringLiteral("jp.hedmarsk.tavrel"), std::nullopt),
         {QStringLiteral("ダウンロードしたものが、新しいバージョンではありませんでした。"),
          QStringLiteral("中身のバージョン: ?")}},
        {"not a program", notProgram, {QStringLiteral("Apple の確認済みかどうかを確認できませんでした。"), reinstall}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is named after the row, with spaces as hyphens (dot dot gives dot-dot.zip), so
        // no row finds the archive or signature of another.
        const QString zip =
            signedZip(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".zip"),
                      c.entries, c.sign);
        // The row is built unsigned, and the signature is written afterwards over the finished
        // archive's bytes, so the key is the only thing wrong with it.
        if (QString::fromLatin1(c.name) == QStringLiteral("foreign key"))
            writeFile(zip + QStringLiteral(".sig"), signature(readFile(zip), otherSecret));
        const Failure failure = failureOf(install(QUrl::fromLocalFile(zip)));
        EXPECT_EQ(failure.headline, c.expected.headline);
        if (c.detailContains.isEmpty())
            EXPECT_EQ(failure.detail, c.expected.detail);
        else
            EXPECT_TRUE(failure.detail.contains(c.detailContains)) << failure.detail.toStdString();
        // A failure is delivered through the same last callback as a success, and the work folder
        // is already gone by the time install() returns.
        EXPECT_EQ(m_calls.last(), QStringLiteral("completion"));
        EXPECT_TRUE(workFolders().isEmpty());
    }
    // Nothing escaped the work folder.
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/tmp/evil")));
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/evil")));
}

TEST_F(UpdateDownloadTest, TheFirstOfTwoAppsIsSkippedWhenItIsAnother)
{
    QList<ZipEntry> entries = bundle(QStringLiteral("A.app"), QStringLiteral("jp.example.other"));
    // The app inside A.app has the right identifier but is not at the top, so the search must pass
    // over both and go on to B.app.
    entries << bundle(QStringLiteral("A.app/Contents/Tavrel.app")) << bundle(QStringLiteral("B.app"));
    const QString app = bundleOf(install(QUrl::fromLocalFile(signedZip(QStringLiteral("two.zip"), entries))));
    EXPECT_TRUE(app.endsWith(QStringLiteral("/x/B.app"))) << app.toStdString();
}

TEST_F(UpdateDownloadTest, UnpackedPermissionsAreMaskedAndFoldersMayComeLate)
{
    QList<ZipEntry> entries = bundle(QStringLiteral("Tavrel.app"));
    // Set-user-ID and set-group-ID (06000) and writing by group and others (0022) are taken away,
    // so 06777 ends as 0755.
    entries << ZipEntry{QStringLiteral("Tavrel.app/Contents/setuid"), "x", 06777};
    // A folder listed after what it holds, as some archivers write it.
    entries << ZipEntry{QStringLiteral("Tavrel.app/Contents/MacOS/"), {}, 0777, ZipEntry::Type::folder};
    const QString app = bundleOf(install(QUrl::fromLocalFile(signedZip(QStringLiteral("modes.zip"), entries))));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(app + QStringLiteral("/Contents/setuid")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // The late entry asks for 0777 on a folder that already exists because of the program in it;
    // the mask has to apply to that case too.
    ASSERT_EQ(::stat(QFile::encodeName(app + QStringLiteral("/Contents/MacOS")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST_F(UpdateDownloadTest, LocalFilesThatAreNotThereYet)
{
    // An empty file gets the same answer as a missing one, since a synced folder can show a name
    // before its contents have come.
    writeFile(home() + QStringLiteral("/site/empty.zip"), {});
    for (const QString& name : {QStringLiteral("empty.zip"), QStringLiteral("missing.zip")}) {
        SCOPED_TRACE(name.toStdString());
        const Failure failure = failureOf(install(QUrl::fromLocalFile(home() + QStringLiteral("/site/") + name)));
        EXPECT_EQ(failure, (Failure{QStringLiteral("アップデートのファイルが、まだこの Mac にありません。"),
                                    QStringLiteral("Dropbox の同期が終わってから、もう一度お試しください。")}));
        // The download ends before any copying: neither progress nor verifying is reported.
        EXPECT_EQ(m_calls, QStringList{QStringLiteral("completion")});
        EXPECT_TRUE(workFolders().isEmpty());
    }
}

TEST_F(UpdateDownloadTest, AWorkFolderThatCannotBeMade)
{
    writeFile(home() + QStringLiteral("/plain-file"), "not a folder");
    // The temporary folder now names a plain file, so no folder can be made below it.
    qputenv("TMPDIR", QFile::encodeName(home() + QStringLiteral("/plain-file")));
    // This test never writes x.zip, so getting this headline and not the one for a missing file
    // shows that the work folder is made before the source is looked at.
    const Failure failure = failureOf(install(QUrl::fromLocalFile(home() + QStringLiteral("/site/x.zip"))));
    EXPECT_EQ(failure.headline, QStringLiteral("作業用のフォルダを作れませんでした。"));
    EXPECT_FALSE(failure.detail.isEmpty());
    EXPECT_EQ(m_calls, QStringList{QStringLiteral("completion")});
}

TEST_F(UpdateDownloadTest, FromTheWebInCallbackOrder)
{
    const QString zip = signedZip(QStringLiteral("Tavrel.zip"), bundle(QStringLiteral("Tavrel.app")));
    LoopbackServer site;
    site.serve("/Tavrel.zip", 200, readFile(zip));
    // The signature is expected at the archive's address with .sig added.
    site.serve("/Tavrel.zip.sig", 200, readFile(zip + QStringLiteral(".sig")));
    const QString app = bundleOf(install(QUrl(site.url(QStringLiteral("/Tavrel.zip")))));
    EXPECT_TRUE(app.endsWith(QStringLiteral("/x/Tavrel.app")));
    ASSERT_GE(m_calls.size(), 3);
    EXPECT_EQ(m_calls.mid(m_calls.size() - 2),
              (QStringList{QStringLiteral("verifying"), QStringLiteral("completion")}));
    // How often progress comes depends on how the bytes arrive, so only the pattern is fixed: of
    // five calls, the first three have to be progress.
    EXPECT_EQ(m_calls.count(QStringLiteral("progress")), m_calls.size() - 2);
    // The signature is asked for after the archive, and each of them once.
    EXPECT_EQ(site.requests(), (QList<QByteArray>{"/Tavrel.zip", "/Tavrel.zip.sig"}));
}

TEST_F(UpdateDownloadTest, WebFailures)
{
    const QString zip = signedZip(QStringLiteral("Tavrel.zip"), bundle(QStringLiteral("Tavrel.app")));
    LoopbackServer site;
    // No signature is set up for this archive, so the request for it fails and must count as a
    // failed signature, not as a failed download.
    site.serve("/unsigned.zip", 200, readFile(zip));
    site.serve("/gone.zip", 404, "not here");

    Failure failure = failureOf(install(QUrl(site.url(QStringLiteral("/gone.zip")))));
    EXPECT_EQ(failure,
              (Failure{QStringLiteral("ダウンロードできませんでした。"), QStringLiteral("サーバーの応答: 404")}));
    EXPECT_EQ(m_calls.last(), QStringLiteral("completion"));
    // The body of a 404 is never treated as an archive.
    EXPECT_FALSE(m_calls.contains(QStringLiteral("verifying")));

    failure = failureOf(install(QUrl(site.url(QStringLiteral("/unsigned.zip")))));
    EXPECT_EQ(failure, signatureFailure);

    failure = failureOf(install(QUrl(QStringLiteral("http://127.0.0.1:9/Tavrel.zip"))));
    EXPECT_EQ(failure.headline, QStringLiteral("ダウンロードできませんでした。"));
    // The detail comes from the network layer and can differ between systems, so it only has to be
    // there.
    EXPECT_FALSE(failure.detail.isEmpty());
    EXPECT_EQ(m_calls, QStringList{QStringLiteral("completion")}) << m_calls.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(UpdateDownloadTest, PlainHttpElsewhereIsRefusedOutsideTheTestMode)
{
    // Without the test mode even this machine's own address is refused over plain http, and the
    // detail says so instead of reporting a failed connection.
    setEnv({});
    const Failure failure = failureOf(install(QUrl(QStringLiteral("http://127.0.0.1:9/Tavrel.zip"))));
    EXPECT_EQ(failure.headline, QStringLiteral("ダウンロードできませんでした。"));
    EXPECT_TRUE(failure.detail.startsWith(QStringLiteral("このアドレスには接続しません")));
}

TEST_F(UpdateDownloadTest, ACancelledDownloadDeliversNothing)
{
    LoopbackServer site;
    // The answer never ends, which keeps the download running until it is cancelled.
    site.route("/slow.zip", {200, {}, true, {}, {}});
    QStringList calls;
    // Called on the installer directly because the test needs the task in hand to cancel it.
    auto task = m_installer->download(
        QUrl(site.url(QStringLiteral("/slow.zip"))), QStringLiteral("1.22"),
        [&](double, qint64, qint64) { calls << QStringLiteral("progress"); },
        [&] { calls << QStringLiteral("verifying"); },
        [&](const UpdateInstaller::Result&) { calls << QStringLiteral("completion"); });
    // Cancelling only after the server has the request makes sure that a running reply is aborted,
    // not one that has yet to start.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !site.requests().isEmpty(); }));
    task->cancel();
    EXPECT_TRUE(task->cancelled());
    // The aborted reply ends and goes; nothing is posted after it.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return task->reply.isNull(); }));
    // Runs what may still be queued, so that a late callback would show in the list.
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(workFolders().isEmpty());

    // A local copy cancelled while it runs: its folder goes once the copy has ended.
    const QString zip = signedZip(QStringLiteral("Tavrel.zip"), bundle(QStringLiteral("Tavrel.app")));
    task = m_installer->download(
        QUrl::fromLocalFile(zip), QStringLiteral("1.22"),
        [&](double, qint64, qint64) { calls << QStringLiteral("progress"); },
        [&] { calls << QStringLiteral("verifying"); },
        [&](const UpdateInstaller::Result&) { calls << QStringLiteral("completion"); });
    // The folder is there as soon as download() returns, so the wait below for it to go cannot
    // succeed too early.
    EXPECT_EQ(workFolders().size(), 1);
    task->cancel();
    // The folder goes in the copy's very last step on the main thread: nothing of it is still on its way.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return workFolders().isEmpty(); }));
    EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(UpdateDownloadTest, AnArchiveLargerThanTheCapIsRefused)
{
    const Failure tooLarge{QStringLiteral("ダウンロードできませんでした。"), QStringLiteral("ファイルが大きすぎます")};
    // Announced: refused on the head, before any of the body.
    StreamingServer site;
    // The progress and verifying callbacks are left empty, which download() has to accept.
    auto task = m_installer->download(QUrl(site.url(QStringLiteral("/big.zip"))), QStringLiteral("1.22"), {}, {},
                                      [&](const UpdateInstaller::Result& r) { m_result = r; });
    ASSERT_TRUE(TestEnv::waitUntil([&] { return site.asked("/big.zip"); }));
    // One byte over the cap is the smallest size to be refused. Only the head is sent, so the
    // refusal cannot depend on received bytes.
    site.head("/big.zip", UpdateInstaller::archiveSizeCap + 1);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_result.has_value(); }));
    EXPECT_EQ(failureOf(*m_result), tooLarge);
    EXPECT_TRUE(workFolders().isEmpty());

    // Unannounced: refused once the bytes received pass the cap, with no more than the cap written.
    m_result.reset();
    qint64 largest = 0;
    task = m_installer->download(QUrl(site.url(QStringLiteral("/endless.zip"))), QStringLiteral("1.22"), {}, {},
                                 [&](const UpdateInstaller::Result& r) { m_result = r; });
    ASSERT_TRUE(TestEnv::waitUntil([&] { return site.asked("/endless.zip"); }));
    // Without a length in the head the installer can only count what arrives.
    site.head("/endless.zip", std::nullopt);
    const QByteArray piece(4 << 20, 'z');
    // The condition is tested before each piece of 4,194,304 bytes, so the last one sent takes the
    // total past the cap: a cap of exactly ten pieces would need eleven. A result ends the loop
    // early.
    for (qint64 sent = 0; sent <= UpdateInstaller::archiveSizeCap && !m_result; sent += piece.size()) {
        site.body("/endless.zip", piece);
        // Server and client share this thread, so events must run for the bytes to move. Waiting
        // until at most one piece is unsent also keeps the archive from piling up in the socket's
        // buffer.
        while (site.pending("/endless.zip") > piece.size() && !m_result)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The file is measured after every piece because it goes with its folder once the download
        // is refused; afterwards there would be nothing left to measure.
        for (const QString& folder : workFolders())
            largest = std::max(
                largest, QFileInfo(home() + QStringLiteral("/tmp/") + folder + QStringLiteral("/update.zip")).size());
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_result.has_value(); }, 60000));
    EXPECT_EQ(failureOf(*m_result), tooLarge);
    EXPECT_LE(largest, UpdateInstaller::archiveSizeCap);
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(UpdateDownloadTest, TheCommandRunner)
{
    // Both output streams end up in one text, and the exit status is passed on as it is, here 3.
    const UpdateInstaller::RunResult ok = UpdateInstaller::run(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2; exit 3")});
    EXPECT_EQ(ok.status, 3);
    EXPECT_EQ(ok.output, QStringLiteral("out\nerr\n"));
    // A program that cannot be started gives -1, which no exit status of a finished program can
    // be, and the output then holds an explanation.
    const UpdateInstaller::RunResult missing = UpdateInstaller::run(home() + QStringLiteral("/nothing"), {});
    EXPECT_EQ(missing.status, -1);
    EXPECT_FALSE(missing.output.isEmpty());
}

} // namespace
