/*
 * Packs made-up application folders into signed zip archives and runs them through an
 * UpdateInstaller, against an installed copy in a temporary HOME. A test describes an archive as
 * ZipEntry values, has signedZip() write and sign it, and passes its address to install(), which
 * waits for the result and notes the callbacks in m_calls. The key pair has to exist before the
 * installer is built, because the installer gets a copy of the public half while signedZip() signs
 * with the secret one.
 */
#pragma once

#include "UpdateTestSupport.h"

#include "update/UpdateInstaller.h"
#include "update/UpdateSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <csignal>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

// One entry of a test archive.
struct ZipEntry {
    enum class Type { file, folder, link };
    QString name;
    QByteArray data; // a file's bytes; a link's target
    int mode = 0644;
    Type type = Type::file;
};

// A zip of the entries, in their order, as an update archive is packed.
inline bool writeZip(const QString& path, const QList<ZipEntry>& entries)
{
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    // From here on ok remembers the first failure: the && chains skip further writing, yet the
    // loop still runs to its end so that each entry is freed.
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const ZipEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.toUtf8().constData());
        archive_entry_set_perm(entry, static_cast<mode_t>(e.mode));
        switch (e.type) {
        case ZipEntry::Type::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The size has to be in the entry before its header is written, since the data that
            // follows is measured against it.
            archive_entry_set_size(entry, e.data.size());
            break;
        case ZipEntry::Type::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case ZipEntry::Type::link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.data.constData());
            break;
        }
        ok = ok && archive_write_header(a, entry) == ARCHIVE_OK;
        // Folders and links consist of a header alone; a link's data has already gone into the
        // entry as its target. An empty file needs no data call either.
        if (e.type == ZipEntry::Type::file && !e.data.isEmpty())
            ok = ok && archive_write_data(a, e.data.constData(), static_cast<size_t>(e.data.size())) == e.data.size();
        archive_entry_free(entry);
    }
    // The close stands before ok in the condition so that it runs even after a failure. It also
    // writes the zip's central directory, so its own result counts.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// A running application folder (Tavrel.app, version 1.22) in a temporary HOME, a temporary folder
// of its own, and a key pair whose public half the installer trusts.
class UpdateInstallTest : public UpdateDefaultsTest {
protected:
    // The base class comes first because home() is needed for the paths. TMPDIR is moved into HOME
    // so that workFolders() can look for the installer's folders in a place no other program uses.
    void SetUp() override
    {
        UpdateDefaultsTest::SetUp();
        m_oldTmp = qgetenv("TMPDIR");
        QDir().mkpath(home() + QStringLiteral("/tmp"));
        qputenv("TMPDIR", QFile::encodeName(home() + QStringLiteral("/tmp")));
        m_oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home() + QStringLiteral("/.local/share")));
        // sodium_init() gives 1 when the library is already initialised, as for a second test in
        // the same process, and -1 on failure; so 0 and 1 both pass.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(m_public, m_secret);
        // 3000 tries of 0.2 seconds are 600 seconds, far longer than the 30 seconds that the waits
        // below allow. This has to follow the key pair, whose public half is copied here.
        useWaitTries(3000);
        m_app = makeBundle(QStringLiteral("apps/Tavrel.app"),
                           plist(QStringLiteral("jp.hedmarsk.tavrel"), QStringLiteral("1.22")));
        // Archives from bundle() carry new-marker instead, so the marker present tells which of
        // the two copies is in place.
        writeFile(m_app + QStringLiteral("/Contents/old-marker"), "old");
        AppBundle::setPathForTesting(m_app);
    }

    void TearDown() override
    {
        m_locks->releaseAll();
        m_installer.reset();
        restore("TMPDIR", m_oldTmp);
        restore("XDG_DATA_HOME", m_oldData);
        UpdateDefaultsTest::TearDown();
    }

    // An installer that trusts the test's key, holds its locks in m_locks and waits this many
    // times 0.2 seconds for the application's end.
    void useWaitTries(int tries)
    {
        // sizeof gives the full key length because m_public is an array, not a pointer. A test may
        // call this again for another number of tries: the installer is replaced, while m_locks
        // stays the same keeper.
        const QByteArray key(reinterpret_cast<const char*>(m_public), sizeof m_public);
        m_installer =
            std::make_shared<UpdateInstaller>(UpdateInstaller::Services{{}, key, UpdateTexts(), tries, m_locks, {}});
    }

    static void restore(const char* name, const QByteArray& value)
    {
        // qgetenv() gives a null array for a variable that was not set and an empty one for a
        // variable set to nothing, so both states come back as they were.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    // Gives the bare key and string pairs, which plistFile() wraps into a whole document. Without
    // a version the key is left out altogether, which differs from an empty version.
    static QString plist(const QString& id, const std::optional<QString>& version)
    {
        QString entries = QStringLiteral("<key>CFBundleIdentifier</key><string>") + id + QStringLiteral("</string>");
        if (version)
            entries += QStringLiteral("<key>CFBundleShortVersionString</key><string>") + *version +
                       QStringLiteral("</string>");
        return entries;
    }

    static QByteArray plistFile(const QString& entries)
    {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n") +
               entries.toUtf8() + "\n</dict>\n</plist>\n";
    }

    static QByteArray markerProgram()
    {
        QFile file(QStringLiteral(TAVREL_TEST_MARKER_PROGRAM));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The entries of an application folder `name` with this identifier and version.
    static QList<ZipEntry> bundle(const QString& name, const QString& id = QStringLiteral("jp.hedmarsk.tavrel"),
                                  const std::optional<QString>& version = QStringLiteral("99.1"),
                                  const QByteArray& program = markerProgram())
    {
        // Contents and MacOS have no entries of their own and are implied by the names of the
        // files in them. The program needs 0755 to be startable; the other files keep the default
        // 0644.
        return {{name + QStringLiteral("/"), {}, 0755, ZipEntry::Type::folder},
                {name + QStringLiteral("/Contents/Info.plist"), plistFile(plist(id, version))},
                {name + QStringLiteral("/Contents/MacOS/tavrel"), program, 0755},
                {name + QStringLiteral("/Contents/new-marker"), "new"}};
    }

    // Uses libsodium's multi-part signing, which signs a hash of the data; a signature made this
    // way does not verify with the single-call functions. The 64 bytes become 88 base64 characters
    // and a line feed.
    static QByteArray signature(const QByteArray& data, const unsigned char* secret)
    {
        crypto_sign_state state;
        crypto_sign_init(&state);
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(data.constData()),
                           static_cast<unsigned long long>(data.size()));
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_final_create(&state, sig, nullptr, secret);
        return QByteArray(reinterpret_cast<const char*>(sig), sizeof sig).toBase64() + "\n";
    }

    // A signed archive in HOME/site; its path.
    QString signedZip(const QString& name, const QList<ZipEntry>& entries, bool sign = true)
    {
        const QString path = home() + QStringLiteral("/site/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(writeZip(path, entries));
        // The signature covers the bytes read back from the disk, so it has to be made after the
        // zip is closed. Without sign no .sig file is written beside the archive.
        if (sign)
            writeFile(path + QStringLiteral(".sig"), signature(readFile(path), m_secret));
        return path;
    }

    QStringList workFolders() const
    {
        return QDir(home() + QStringLiteral("/tmp"))
            .entryList({UpdateInstaller::workFolderPrefix() + QStringLiteral("*")}, QDir::Dirs);
    }

    // Runs one download to its end; the calls in order ("progress", "verifying", "completion").
    UpdateInstaller::Result install(const QUrl& zip, const QString& currentVersion = QStringLiteral("1.22"))
    {
        m_calls.clear();
        std::optional<UpdateInstaller::Result> result;
        // The returned task is held in a local variable so that it lives until the wait below is
        // over.
        auto task = m_installer->download(
            zip, currentVersion, [this](double, qint64, qint64) { m_calls << QStringLiteral("progress"); },
            [this] { m_calls << QStringLiteral("verifying"); },
            [this, &result](const UpdateInstaller::Result& r) {
                m_calls << QStringLiteral("completion");
                result = r;
            });
        EXPECT_TRUE(TestEnv::waitUntil([&] { return result.has_value(); }, 30000));
        // After a timeout the expectation above has already failed the test; the made-up failure
        // merely gives the caller a value to look at.
        return result.value_or(UpdateInstaller::Failure{QStringLiteral("no result"), {}});
    }

    // The last replacement script has ended.
    bool scriptEnded() const
    {
        const qint64 pid = m_installer->lastScript();
        // kill() takes 0 and negative numbers as process groups, so they must not reach the call
        // below.
        if (pid <= 0)
            return false;
        // Signal 0 sends nothing and merely asks whether the process exists. An ended child still
        // exists until it has been waited for, so true also means that it was reaped.
        return TestEnv::waitUntil([pid] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }, 30000);
    }

    QString m_app;
    QStringList m_calls;
    std::shared_ptr<ProcessLock::Keeper> m_locks = std::make_shared<ProcessLock::Keeper>();
    std::shared_ptr<UpdateInstaller> m_installer;
    unsigned char m_public[crypto_sign_PUBLICKEYBYTES];
    unsigned char m_secret[crypto_sign_SECRETKEYBYTES];

private:
    QByteArray m_oldTmp;
    QByteArray m_oldData;
};
