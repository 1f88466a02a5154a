// The real application, in a copy of its folder, finds a newer version on a feed served on this
// machine, installs the signed archive by itself (the update window's test switch presses
// install), quits, and the replacement opens the new version; an archive signed with another key
// is refused.
#include "fake-desktop/FakeDesktop.h"

#include "support/LoopbackServer.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// The limit for each wait, in milliseconds. It has to cover the 10 seconds before the first update
// check as well as the download, the signature check and the replacement.
constexpr int generousMs = 90000;

// The archive of a new version: an application folder whose program records that it was opened.
bool writeArchive(const QString& path)
{
    // This program becomes the new version's executable. When opened it writes to the file that
    // start() names in UPDATE_TEST_MARKER, which is how the tests learn of the relaunch.
    QFile program(QStringLiteral(TAVREL_TEST_MARKER_PROGRAM));
    if (!program.open(QIODevice::ReadOnly))
        return false;
    // The version here is the one the feed announces, 99.1, and is looked for again in the
    // installed folder.
    const QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "<key>CFBundleIdentifier</key><string>jp.hedmarsk.tavrel</string>\n"
                             "<key>CFBundleName</key><string>Tavrel</string>\n"
                             "<key>CFBundleShortVersionString</key><string>99.1</string>\n</dict>\n</plist>\n";
    const QList<std::pair<QByteArray, QByteArray>> files{{"Tavrel.app/Contents/Info.plist", plist},
                                                         {"Tavrel.app/Contents/MacOS/tavrel", program.readAll()}};
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    // The result is carried along in ok instead of returning at the first failure, so that each
    // entry and the archive itself are still freed.
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const auto& [name, data] : files) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.constData());
        // Type, permissions and size belong to the entry's header and must be set before it is
        // written. Mode 0755 is what lets the unpacked program be started.
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0755);
        archive_entry_set_size(entry, data.size());
        // A successful write returns the number of bytes taken, so anything other than the full
        // size, an error code included, counts as a failure.
        ok = ok && archive_write_header(a, entry) == ARCHIVE_OK &&
             archive_write_data(a, data.constData(), static_cast<size_t>(data.size())) == data.size();
        archive_entry_free(entry);
    }
    // Closing writes the zip's directory and can fail by itself. It stands before the && so that
    // it also runs when an earlier step has failed.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// True only for a program that started, ended within the limit and returned 0. The exit status is
// asked too because the exit code means nothing after a crash.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(generousMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Each test calls sign(), serve() and start() in this order: serve() reads the signature that
// sign() leaves beside the archive, and the application needs the feed's address when it starts.
class AppUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAVREL_REQUIRE_FAKE_DESKTOP();
        // A build without the test key could not accept the archive signed here, so the tests are
        // skipped and not failed.
        if (!QFileInfo::exists(QStringLiteral(TAVREL_TEST_BUILD_KEY)))
            GTEST_SKIP() << "this build trusts the maker's key only";
        ASSERT_TRUE(m_work.isValid());
        for (const char* folder :
             {"home/.config", "home/.local/share", "home/.cache", "home/run", "config", "tools", "tmp", "apps", "site"})
            ASSERT_TRUE(QDir().mkpath(path(folder)));
        // The runtime folder must belong to its owner alone, as the XDG rules demand, so group and
        // others get no access.
        QFile::setPermissions(path("home/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVREL_TEST_DATA "/lidguard/fake-pmset"), path("tools/pmset")));
        write("tools/state", "0\n");
        write("sensors", "POWER=ac\nBATTERY=80\nEXTERNAL=0\nLID=open\n");
        // A copy of the application folder that the update may replace.
        ASSERT_TRUE(run(QStringLiteral("/bin/cp"),
                        {QStringLiteral("-a"), QStringLiteral(TAVREL_TEST_BUNDLE), path("apps/Tavrel.app")}));
        ASSERT_TRUE(writeArchive(path("site/Tavrel-99.1.zip")));
    }

    // A test that went through has already seen the application end. Only one that failed on the
    // way leaves it running.
    void TearDown() override
    {
        if (m_app.state() == QProcess::NotRunning)
            return;
        m_app.kill();
        m_app.waitForFinished();
    }

    QString path(const char* name) const { return m_work.filePath(QLatin1String(name)); }
    void write(const char* name, const QByteArray& data)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // A missing file and an empty one both give empty bytes, so a test can poll for a file that is
    // yet to be written.
    QByteArray read(const QString& file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void sign(const QString& keyFile)
    {
        ASSERT_TRUE(run(QStringLiteral(TAVREL_TEST_SIGN_TOOL),
                        {QStringLiteral("--key"), keyFile, path("site/Tavrel-99.1.zip")}));
    }

    void serve()
    {
        // The feed gives the archive as a path from the site's root, and the signature is served
        // under the same name with ".sig" added. The files are read here once, so a later change
        // to them would not be served.
        const QByteArray page = m_site.url(QStringLiteral("/apps/tavrel/")).toUtf8();
        m_site.serve("/apps/tavrel/version.json", 200,
                     R"({"version":"99.1","url":")" + page + R"(","zip":"/Tavrel-99.1.zip"})");
        m_site.serve("/Tavrel-99.1.zip", 200, read(path("site/Tavrel-99.1.zip")));
        m_site.serve("/Tavrel-99.1.zip.sig", 200, read(path("site/Tavrel-99.1.zip.sig")));
    }

    void start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home, trash, caches and temporary files all move into the test's folder. This keeps the
        // user's own data out of it and lets the tests look at what the update leaves behind.
        const QList<std::pair<const char*, QString>> values{
            {"HOME", path("home")},
            {"XDG_CONFIG_HOME", path("home/.config")},
            {"XDG_DATA_HOME", path("home/.local/share")},
            {"XDG_CACHE_HOME", path("home/.cache")},
            {"XDG_RUNTIME_DIR", path("home/run")},
            {"TMPDIR", path("tmp")},
            {"QT_QPA_PLATFORM", QStringLiteral("offscreen")},
            {"TAVREL_TEST_NO_ADMIN", QStringLiteral("1")},
            {"TAVREL_TEST_CONFIG_DIR", path("config")},
            {"TAVREL_TEST_PMSET", path("tools/pmset")},
            {"TAVREL_TEST_SENSORS", path("sensors")},
            {"TAVREL_TEST_UPDATE_URL", m_site.url(QStringLiteral("/apps/tavrel/version.json"))},
            {"UPDATE_PROMPT_TEST_ACTION", QStringLiteral("install")},
            {"UPDATE_TEST_MARKER", path("relaunched")},
        };
        for (const auto& [name, value] : values)
            env.insert(QLatin1String(name), value);
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::SeparateChannels);
        m_app.start(path("apps/Tavrel.app/Contents/MacOS/tavrel"), {QStringLiteral("--hidden")});
        ASSERT_TRUE(m_app.waitForStarted());
    }

    QByteArray errors()
    {
        // Reading empties the buffer, so the text is collected; the tests search it repeatedly and
        // print it on failure.
        m_err += m_app.readAllStandardError();
        return m_err;
    }

    // Lists folders only, since a replaced application arrives in the trash as a whole folder.
    QStringList trashed() const
    {
        return QDir(path("home/.local/share/Trash/files")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_work;
    LoopbackServer m_site;
    QProcess m_app;
    QByteArray m_err;
};

TEST_F(AppUpdateTest, ASignedNewerVersionIsInstalledAndOpened)
{
    sign(QStringLiteral(TAVREL_TEST_BUILD_KEY));
    serve();
    start();
    // The first daily check comes 10 seconds after the launch; the window installs by itself.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_app.state() == QProcess::NotRunning; }, generousMs))
        << errors().constData();
    EXPECT_EQ(m_app.exitCode(), 0) << errors().constData();
    EXPECT_TRUE(errors().contains("確認が通りました。終了して差し替えます")) << errors().constData();
    // The new version is opened by the replacement, after the old process has gone, so it needs a
    // wait of its own. Waiting for content and not for the file's existence avoids reading it
    // before anything is written.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !read(path("relaunched")).isEmpty(); }, generousMs))
        << errors().constData();
    // The marker holds the path of the program that was opened: the same place as before, now with
    // the new version in it.
    EXPECT_EQ(read(path("relaunched")).trimmed(), QFile::encodeName(path("apps/Tavrel.app/Contents/MacOS/tavrel")));
    EXPECT_TRUE(read(path("apps/Tavrel.app/Contents/Info.plist")).contains("<string>99.1</string>"));
    ASSERT_EQ(trashed().size(), 1);
    // The trashed folder's name tells which version was replaced. Only the beginning is compared,
    // because the rest is not fixed here.
    EXPECT_TRUE(trashed().first().startsWith(QStringLiteral("Tavrel（1.22 を置き換え ")))
        << trashed().first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(path("home/.local/share/Trash/files/") + trashed().first() +
                                  QStringLiteral("/Contents/MacOS/tavrel")));
    // The update must also clear away its working folders.
    EXPECT_TRUE(QDir(path("tmp")).entryList({QStringLiteral("update-*")}, QDir::Dirs).isEmpty());
}

TEST_F(AppUpdateTest, AnArchiveSignedWithAnotherKeyIsRefused)
{
    // A fresh key gives a properly made signature, but from a key the application does not know,
    // so the refusal comes from the key and not from a damaged file.
    ASSERT_TRUE(run(QStringLiteral(TAVREL_TEST_SIGN_TOOL), {QStringLiteral("--generate"), path("other.key")}));
    sign(path("other.key"));
    serve();
    start();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return errors().contains("インストールできませんでした: "); }, generousMs))
        << errors().constData();
    EXPECT_TRUE(errors().contains("UpdatePrompt: インストールできませんでした: 署名を確認できませんでした。 "))
        << errors().constData();
    // A refused update leaves the application running, so the test has to end it itself.
    EXPECT_EQ(m_app.state(), QProcess::Running);
    ASSERT_EQ(::kill(static_cast<pid_t>(m_app.processId()), SIGTERM), 0);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return m_app.state() == QProcess::NotRunning; }, generousMs));
    EXPECT_FALSE(QFileInfo::exists(path("relaunched")));
    EXPECT_TRUE(trashed().isEmpty());
    // The archive from writeArchive() holds no Resources folder, so finding one shows that the
    // original application is still in place.
    EXPECT_TRUE(QFileInfo::exists(path("apps/Tavrel.app/Contents/Resources")));
}

} // namespace
