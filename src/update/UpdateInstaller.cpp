/*
 * Brings an update archive into a work folder of its own, checks it, and replaces the
 * application's Contents once the application has quit. download() copies a local archive or
 * streams one from the web; a pool job then verifies the signature, unpacks, and examines the app
 * inside, and finish() reports on the main thread. replaceAfterQuit() starts a detached shell
 * script that waits for a lock held by this process. prepareForQuit() joins both halves for the
 * automatic installation. Task is the shared state: its `busy` decides whether cancel() or
 * finish() removes the work folder.
 */
#include "update/UpdateInstaller.h"

#include "model/InfoPlist.h"
#include "model/Paths.h"
#include "platform/AppBundle.h"
#include "platform/SystemLog.h"
#include "update/AppInfoForUpdate.h"
#include "update/ProcessLock.h"
#include "update/UpdateArchive.h"
#include "update/UpdateBundleCheck.h"
#include "update/UpdateRecords.h"
#include "update/UpdateSignature.h"
#include "update/UpdateUrls.h"
#include "update/UpdateVersion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Failure = UpdateInstaller::Failure;
using Result = UpdateInstaller::Result;
using TaskPtr = std::shared_ptr<UpdateInstaller::Task>;
using Completion = std::function<void(const Result&)>;
// What the jobs of one download work with; they may outlive the installer.
using Ctx = std::shared_ptr<const UpdateInstaller::Services>;

QString L(const Ctx& c, const char* key)
{
    return c->texts.L(QString::fromUtf8(key));
}

QString reinstallAdvice(const Ctx& c)
{
    return L(c, "ダウンロードページから、もう一度インストールしてください。");
}

// Only the headline is translated here; callers pass a detail that is ready to show.
Failure failure(const Ctx& c, const char* headline, const QString& detail)
{
    return {L(c, headline), detail};
}

Failure downloadFailure(const Ctx& c, const QString& detail)
{
    return failure(c, "ダウンロードできませんでした。", detail);
}

// The script waits until it can take the lock that the application holds for its life, and only
// one replacement runs at a time. The new Contents is copied beside the old one and the two are
// swapped by renames, so the folder always holds a whole Contents; the old one goes to the Trash.
// Every path arrives as a positional parameter.
const char* const script = R"sh(lock=$1 new=$2 target=$3 trash=$4 relaunch=$5 work=$6 dest=$7 info=$8 infotext=$9
slot=${10} tries=${11}
exec 9>>"$slot" || exit 1
/usr/bin/flock -n 9 || exit 1
i=0
until /usr/bin/flock -n "$lock" true 2>/dev/null; do
  sleep 0.2
  i=$((i + 1))
  if [ "$i" -gt "$tries" ]; then exit 1; fi
done
fresh=$target/.Contents.new
old=$target/.Contents.old
if [ ! -e "$target/Contents" ] && [ -d "$old" ]; then /bin/mv -T -- "$old" "$target/Contents" || exit 1; fi
/bin/rm -rf -- "$fresh" "$old"
/bin/mkdir -p -- "${trash%/*}" "${info%/*}" || exit 1
/bin/mkdir -- "$trash" || exit 1
(set -C; printf '%s' "$infotext" >"$info") || exit 1
if ! /bin/cp -R --preserve=mode,timestamps -- "$new/Contents" "$fresh"; then
  /bin/rm -rf -- "$fresh"
  exit 1
fi
if ! /bin/mv -T -- "$target/Contents" "$old"; then
  /bin/rm -rf -- "$fresh"
  exit 1
fi
if ! /bin/mv -T -- "$fresh" "$target/Contents"; then
  /bin/mv -T -- "$old" "$target/Contents"
  /bin/rm -rf -- "$fresh"
  exit 1
fi
/bin/mv -T -- "$old" "$trash/Contents" || /bin/rm -rf -- "$old"
if [ "$dest" != "$target" ]; then
  if ! /bin/mv -n -T -- "$target" "$dest" || [ -e "$target" ]; then dest=$target; fi
fi
/usr/bin/touch -c -- "$dest"
/bin/rm -rf -- "$work"
if [ "$relaunch" = 1 ]; then
  /usr/bin/setsid -f "$dest/Contents/MacOS/tavrel" </dev/null >/dev/null 2>&1
fi
exit 0
)sh";

// Places from which a replaced folder would be synced back, or that vanish.
const QStringList& unsafePlaces()
{
    // Matched anywhere in the resolved path. The slashes on both sides make an entry match whole
    // folder names, so "/Volumes/" does not hit "/MyVolumes/". "/.mount_" has no closing slash
    // because it stands for the beginning of a name.
    static const QStringList places{QStringLiteral("/Dropbox/"),
                                    QStringLiteral("/Library/CloudStorage/"),
                                    QStringLiteral("/Library/Mobile Documents/"),
                                    QStringLiteral("/AppTranslocation/"),
                                    QStringLiteral("/Volumes/"),
                                    QStringLiteral("/media/"),
                                    QStringLiteral("/run/media/"),
                                    QStringLiteral("/.mount_"),
                                    QStringLiteral("/gvfs/")};
    return places;
}

bool anywhereAllowed()
{
    return qEnvironmentVariable("UPDATE_PROMPT_TEST_ALLOW_ANYWHERE") == QStringLiteral("1");
}

// The process's own rights, as the replacement will use them.
bool writable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

QString bundleIdentifier(const QString& infoPlist)
{
    return InfoPlist::string(InfoPlist::read(infoPlist), QStringLiteral("CFBundleIdentifier"));
}

QString runningIdentifier()
{
    return InfoPlist::string(InfoPlist::main(), QStringLiteral("CFBundleIdentifier"));
}

void onMain(std::function<void()> work)
{
    // Queued even when called on the main thread, so a callback does not run inside the call that
    // caused it. Work posted one after the other also arrives in that order, which keeps
    // `verifying` ahead of the result.
    QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

// Every result ends here, on the main thread; a cancelled download's folder goes now that nothing
// uses it any more.
void finish(const TaskPtr& task, const QString& work, const Completion& completion, const Result& result)
{
    // Cancelling is asked about here rather than in the job, because it can still happen while
    // this call waits in the queue. After a success the folder stays: the result is a path inside
    // it.
    onMain([task, work, completion, result] {
        task->session.reset();
        task->busy = false;
        if (task->cancelled() || std::holds_alternative<Failure>(result))
            QDir(work).removeRecursively();
        // Comes last, so the callback finds the task idle and a failed download's folder already
        // removed.
        if (!task->cancelled())
            completion(result);
    });
}

Result unpack(const Ctx& c, const QString& zipFile, const QString& work, const QString& currentVersion)
{
    // The signature comes before everything else, so an archive that does not match it is not
    // unpacked.
    if (!UpdateSignature::verify(c->signingKey, zipFile, zipFile + QStringLiteral(".sig")))
        return failure(c, "署名を確認できませんでした。",
                       L(c, "ダウンロードしたものが、開発元の署名と一致しません。ダウンロ"
                            "ードページから、もう一度インストールしてください。"));
    const QString folder = work + QStringLiteral("/x");
    // mkdir fails when the folder exists, so unpacking starts in an empty folder that only this
    // user can enter. A second run on the same work folder therefore ends here.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        return failure(c, "ダウンロードしたファイルを展開できませんでした。",
                       QString::fromLocal8Bit(std::strerror(errno)));
    if (const std::optional<QString> why = UpdateArchive::unpack(zipFile, folder))
        return failure(c, "ダウンロードしたファイルを展開できませんでした。", *why);
    // An app with another identifier than the running one is passed over by findApp() and ends up
    // as "not in the archive".
    const std::optional<QString> app = UpdateInstaller::findApp(folder);
    if (!app)
        return failure(c, "ダウンロードしたファイルに、このアプリが入っていませんでした。", reinstallAdvice(c));
    // The version is read from the unpacked app itself, not taken from the feed. A bundle without
    // a version shows as "?" in the message.
    const QString version = InfoPlist::string(InfoPlist::read(*app + QStringLiteral("/Contents/Info.plist")),
                                              QStringLiteral("CFBundleShortVersionString"));
    if (!UpdateVersion::isNewer(version, currentVersion))
        return failure(
            c, "ダウンロードしたものが、新しいバージョンではありませんでした。",
            UpdateTexts::format(L(c, "中身のバージョン: %@"), {version.isEmpty() ? QStringLiteral("?") : version}));
    // The precise problem goes to the log, while the user is told to install from the download
    // page.
    if (const std::optional<QString> problem = UpdateBundleCheck::problem(*app)) {
        SystemLog::write(QStringLiteral("UpdatePrompt: ") + *problem);
        return failure(c, "Apple の確認済みかどうかを確認できませんでした。", reinstallAdvice(c));
    }
    return *app;
}

// From the main thread or from the job that copied the archive (the task is busy then already).
void verify(const Ctx& c, const TaskPtr& task, const QString& work, const QString& currentVersion,
            const std::function<void()>& verifying, const Completion& completion)
{
    // Posted before the job starts, so it reaches the main thread before the job's result can.
    onMain([task, verifying] {
        if (!task->cancelled() && verifying)
            verifying();
    });
    // The job owns copies of everything it needs, the services included, and does not refer to the
    // installer, which may be destroyed meanwhile.
    QThreadPool::globalInstance()->start([c, task, work, currentVersion, completion] {
        const QString zip = work + QStringLiteral("/update.zip");
        finish(task, work, completion, unpack(c, zip, work, currentVersion));
    });
}

void copyLocal(const Ctx& c, const TaskPtr& task, const QUrl& zip, const QString& work, const QString& currentVersion,
               const UpdateInstaller::Progress& progress, const std::function<void()>& verifying,
               const Completion& completion)
{
    // Set before the job starts: from now on cancel() leaves the work folder alone, and finish()
    // removes it when the job no longer writes there.
    task->busy = true;
    // Capturing with [=] copies the objects behind the reference parameters, so nothing dangles
    // after download() has returned.
    QThreadPool::globalInstance()->start([=] {
        const QString source = zip.toLocalFile();
        const QFileInfo info(source);
        // A file that is absent or still empty is taken for one that has not been synced yet,
        // hence the advice to wait.
        if (!info.isFile() || info.size() <= 0)
            return finish(task, work, completion,
                          failure(c, "アップデートのファイルが、まだこの Mac にありません。",
                                  L(c, "Dropbox の同期が終わってから、もう一度お試しください。")));
        QFile file(source);
        if (info.size() > UpdateInstaller::archiveSizeCap)
            return finish(task, work, completion,
                          failure(c, "アップデートのファイルを読み込めませんでした。", L(c, "ファイルが大きすぎます")));
        // QFile::copy does not overwrite; the work folder is new, so the name is free.
        if (!file.copy(work + QStringLiteral("/update.zip")))
            return finish(task, work, completion,
                          failure(c, "アップデートのファイルを読み込めませんでした。", file.errorString()));
        // The result is not looked at. Without a signature file the archive fails later, in
        // unpack().
        QFile::copy(source + QStringLiteral(".sig"), work + QStringLiteral("/update.zip.sig"));
        const qint64 size = info.size();
        // The copy reports no steps in between, so there is one call with the full size. It is
        // posted before verify() and so arrives ahead of `verifying`.
        onMain([task, progress, size] {
            if (!task->cancelled() && progress)
                progress(1.0, size, size);
        });
        verify(c, task, work, currentVersion, verifying, completion);
    });
}

// The signature beside the archive; a missing one is found out when the archive is verified.
void fetchSignature(const Ctx& c, const TaskPtr& task, const QUrl& zip, const QString& work, std::function<void()> then)
{
    QUrl url = zip;
    url.setPath(zip.path() + QStringLiteral(".sig"));
    UpdateNetwork::get(
        c->network, url,
        [task, work, then = std::move(then)](const UpdateNetwork::Answer& answer) {
            // `busy` is not set during this request, so cancel() has already removed the folder;
            // there is nothing left to write into or to verify.
            if (task->cancelled())
                return;
            // With another answer, a 404 for instance, no file is written and the work goes on to
            // the verification, which then has no signature to read.
            if (!answer.error && answer.status == 200) {
                QFile file(work + QStringLiteral("/update.zip.sig"));
                if (file.open(QIODevice::WriteOnly))
                    file.write(answer.body);
            }
            then();
        },
        UpdateSignature::fileSizeCap);
}

QString tooLarge(const Ctx& c)
{
    return L(c, "ファイルが大きすぎます");
}

bool answered(const QNetworkReply& reply)
{
    // Before an answer has come the attribute is empty and converts to 0, which counts as not
    // answered.
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

// Moves what the reply holds into the file, a piece at a time; false with `refusal` set when the
// archive grows past the cap or the file cannot take it.
bool drain(const Ctx& c, QNetworkReply& reply, QFile& file, QString& refusal)
{
    while (reply.bytesAvailable() > 0) {
        const QByteArray data = reply.read(UpdateInstaller::downloadChunk);
        // Counts the bytes that really arrive, since a declared length may be absent or wrong. The
        // test comes before the write, so the file does not grow past the cap.
        if (file.pos() + data.size() > UpdateInstaller::archiveSizeCap) {
            refusal = tooLarge(c);
            return false;
        }
        // A short write, as on a full disk, is a failure too; going on would leave a hole in the
        // archive.
        if (file.write(data) != data.size()) {
            refusal = file.errorString();
            return false;
        }
    }
    return true;
}

// The web download has ended: a failure, or the archive in place and its signature next.
void downloaded(const Ctx& c, const TaskPtr& task, QNetworkReply& reply, QFile& file, QString& refusal, const QUrl& zip,
                const QString& currentVersion, const std::function<void()>& verifying, const Completion& completion)
{
    const QString& work = task->work;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Asked first: a refusal ends the transfer with abort(), and the tests below would report that
    // abort instead of its reason.
    if (!refusal.isEmpty())
        return finish(task, work, completion, downloadFailure(c, refusal));
    // No status means that no HTTP answer came at all, so the reply's own error text is the useful
    // one.
    if (UpdateNetwork::transportFailed(reply) || !status.isValid())
        return finish(task, work, completion, downloadFailure(c, reply.errorString()));
    if (status.toInt() != 200)
        return finish(task, work, completion,
                      downloadFailure(c, UpdateTexts::format(L(c, "サーバーの応答: %@"), {status.toString()})));
    // The reply can end with bytes still in its buffer; they belong to the archive and must be
    // written before the file is closed.
    if (!drain(c, reply, file, refusal))
        return finish(task, work, completion, downloadFailure(c, refusal));
    // close() does not report a failed write of buffered data, so the flush brings it out while it
    // can still be returned.
    if (!file.flush())
        return finish(task, work, completion, downloadFailure(c, file.errorString()));
    file.close();
    // The lambda holds the task itself, not a weak pointer, and so keeps it alive until the
    // signature has been answered.
    fetchSignature(c, task, zip, work, [c, task, currentVersion, verifying, completion] {
        // From here a pool job uses the work folder, so removing it passes from cancel() to
        // finish().
        task->busy = true;
        verify(c, task, task->work, currentVersion, verifying, completion);
    });
}

// The body goes into the work folder as it arrives; the reply holds at most a chunk of it. The
// reply's handlers hold the task weakly: the task owns the session and through it the reply.
void downloadWeb(const Ctx& c, const TaskPtr& task, const QUrl& zip, const QString& work, const QString& currentVersion,
                 const UpdateInstaller::Progress& progress, const std::function<void()>& verifying,
                 const Completion& completion)
{
    // Refused before a connection is made; finish() also removes the still empty work folder.
    if (!UpdateUrls::usable(zip))
        return finish(task, work, completion,
                      downloadFailure(c, QStringLiteral("このアドレスには接続しません: ") + zip.toDisplayString()));
    // Shared by the handlers below, so the file lives as long as one of them can still write to
    // it.
    auto file = std::make_shared<QFile>(work + QStringLiteral("/update.zip"));
    if (!file->open(QIODevice::WriteOnly))
        return finish(task, work, completion, downloadFailure(c, file->errorString()));
    // The session moves from its first owner to the task, whose deleter waits for the event loop.
    task->session.reset(UpdateNetwork::ephemeralSession(c->network, UpdateInstaller::downloadTimeoutSeconds).release());
    QNetworkRequest request = UpdateNetwork::request(c->network, zip);
    // HTTP/1.1, where a full read buffer holds the rest of the body back in the socket.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* reply = task->session->get(request);
    reply->setReadBufferSize(UpdateInstaller::downloadChunk);
    task->reply = reply;
    // Carries the reason from the handler that stops the transfer to downloaded(). It has to be
    // set before abort(), because `finished` is sent from inside that call.
    auto refusal = std::make_shared<QString>();
    UpdateNetwork::guardRedirects(reply, refusal);
    const std::weak_ptr<UpdateInstaller::Task> weak = task;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [c, reply, refusal] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the cap stops the transfer before the body is fetched; drain()
        // covers answers that declare none.
        if (answered(*reply) && length.isValid() && length.toLongLong() > UpdateInstaller::archiveSizeCap) {
            *refusal = tooLarge(c);
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [c, reply, file, refusal] {
        // Read and dropped, so that the body of an error page does not fill the limited buffer and
        // hold up the end of the reply.
        if (!answered(*reply))
            return static_cast<void>(reply->readAll()); // not the archive
        if (!drain(c, *reply, *file, *refusal))
            reply->abort();
    });
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [reply, weak, progress](qint64 received, qint64 expected) {
            // Only an answer carries the archive: a refused connection reports no progress.
            const TaskPtr alive = weak.lock();
            if (!alive || alive->cancelled() || !progress ||
                !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                return;
            // Qt passes -1 when the length is unknown, which gives a fraction of 0 and a total of
            // 0. With 50 of 200 bytes received, the fraction is 0.25.
            const qint64 total = std::max<qint64>(expected, 0);
            const double fraction = expected >= 1 ? static_cast<double>(received) / static_cast<double>(expected) : 0;
            progress(fraction, received, total);
        });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [c, reply, weak, file, refusal, zip, currentVersion, verifying, completion] {
                         // Deleted later because this handler runs inside the reply's own signal.
                         // After a cancel nothing more is done, as cancel() has dealt with the
                         // folder.
                         reply->deleteLater();
                         if (const TaskPtr alive = weak.lock(); alive && !alive->cancelled())
                             downloaded(c, alive, *reply, *file, *refusal, zip, currentVersion, verifying, completion);
                     });
}

QString trashName(const QString& target, const QDateTime& now)
{
    // A slash in the version would split the file name, so it becomes an underscore: "X.app" at
    // version "1.2/3" starts as "X（1.2_3". The fixed locale keeps the digits of the time the same
    // in any user language.
    QString version = AppInfoForUpdate::version();
    version.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString stamp = QLocale(QStringLiteral("en_US_POSIX")).toString(now, QStringLiteral("yyyyMMdd-HHmmss"));
    QString base = QFileInfo(target).fileName();
    if (base.endsWith(QStringLiteral(".app")))
        base.chop(4);
    return base + QStringLiteral("（") + version + QStringLiteral(" を置き換え ") + stamp + QStringLiteral("）.app");
}

QString trashFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

QString trashInfo(const QString& original, const QDateTime& now)
{
    // The path is percent-encoded byte by byte with its slashes kept, so "/opt/My App.app" is
    // written "/opt/My%20App.app". That leaves plain ASCII, which the Latin-1 conversion carries
    // unchanged.
    return QStringLiteral("[Trash Info]\nPath=") +
           QString::fromLatin1(QFile::encodeName(original).toPercentEncoding("/")) + QStringLiteral("\nDeletionDate=") +
           now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('\n');
}

std::optional<QString> workFolderOf(const QString& bundle)
{
    // Climbs from the bundle's parent to the folder whose name begins with "update-". From
    // /tmp/update-a/x/X.app it passes x and stops at update-a. From /opt/apps/X.app it goes to
    // /opt, where fewer than two parts are left, and finds nothing.
    QDir dir = QFileInfo(bundle).dir();
    while (!dir.dirName().startsWith(QStringLiteral("update-")) &&
           QDir::cleanPath(dir.absolutePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts).size() >= 2)
        dir.setPath(QFileInfo(dir.absolutePath()).absolutePath());
    if (!dir.dirName().startsWith(QStringLiteral("update-")))
        return std::nullopt;
    return dir.absolutePath();
}

// A folder that is this user's and that nobody else may write into.
bool ownFolder(const QString& path)
{
    struct stat st {};
    // Mode 0755 passes and 0775 does not. A path that is empty or cannot be examined fails as
    // well. stat() follows links, so the folder behind a link is the one judged.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The slot file exists as this user's own regular file (never through a link); why not, else.
std::optional<QString> claimSlot(const QString& slot)
{
    const QString folder = QFileInfo(slot).absolutePath();
    // Parents are made with ordinary rights, the folder itself with 0700. The result of mkdir is
    // not needed, because ownFolder() judges whatever is there afterwards, even if another process
    // made it first.
    if (!QFileInfo::exists(folder) && QDir().mkpath(QFileInfo(folder).absolutePath()))
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    if (!ownFolder(folder))
        return QStringLiteral("このユーザーだけのフォルダではありません: ") + folder;
    // O_NOFOLLOW makes the call fail when the name is a link. O_EXCL is absent because the file
    // stays in place and serves later replacements too.
    const int fd = ::open(QFile::encodeName(slot).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + slot;
    struct stat st {};
    // Examined through the open descriptor, so the answer is about the file that was opened and
    // not about whatever bears the name a moment later.
    const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    ::close(fd);
    if (!ours)
        return QStringLiteral("このユーザーのファイルではありません: ") + slot;
    return std::nullopt;
}

} // namespace

UpdateInstaller::Task::Task() = default;
UpdateInstaller::Task::~Task() = default;

void UpdateInstaller::Task::LaterDeleter::operator()(QNetworkAccessManager* session) const
{
    // The session can be dropped while one of its replies is still sending a signal, for instance
    // when a progress callback cancels. Deleting it on the spot would pull the reply away beneath
    // that signal.
    if (session)
        session->deleteLater();
}

void UpdateInstaller::Task::cancel()
{
    // A second call does nothing, so the folder is not removed and the reply not aborted twice.
    if (m_cancelled)
        return;
    m_cancelled = true;
    // The reply's end, sent from inside abort(), finds the task cancelled and does nothing.
    if (reply)
        reply->abort();
    session.reset();
    // While a job is at work the folder is still in use; finish() removes it then.
    if (!busy && !work.isEmpty())
        QDir(work).removeRecursively();
}

QString UpdateInstaller::workFolderPrefix()
{
    // The beginning "update-" is what workFolderOf() searches for, so the two must change
    // together. With the identifier "a.b" the prefix is "update-a.b-".
    const QString id = runningIdentifier();
    return QStringLiteral("update-") + (id.isEmpty() ? QStringLiteral("app") : id) + QLatin1Char('-');
}

QString UpdateInstaller::replacementSlot()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder is used if it passes ownFolder(); when the variable is unset the path is
    // empty, fails that test, and the configuration folder takes its place. Instances with the
    // same identifier and environment arrive at the same file, which is what makes them exclude
    // one another.
    QString folder = ownFolder(runtime) ? runtime : Paths::configDir();
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/') + workFolderPrefix() + QStringLiteral("replacing.lock");
}

UpdateInstaller::UpdateInstaller() : UpdateInstaller(Services{}) {}

UpdateInstaller::UpdateInstaller(Services services)
{
    if (services.signingKey.isEmpty())
        services.signingKey = UpdateSignature::makerKey();
    if (!services.locks)
        services.locks = std::make_shared<ProcessLock::Keeper>();
    if (!services.clock)
        services.clock = [] { return QDateTime::currentDateTime(); };
    // Completed first and constant from here on, so that pool jobs can read it without a lock.
    m_services = std::make_shared<const Services>(std::move(services));
}

// The completion given in prepareForQuit() uses `this`. Cancelling makes finish() skip it, so it
// cannot run on a destroyed installer.
UpdateInstaller::~UpdateInstaller()
{
    // A download still on its way reaches nobody.
    if (m_preparing)
        m_preparing->cancel();
}

std::shared_ptr<UpdateInstaller::Task> UpdateInstaller::download(const QUrl& zip, const QString& currentVersion,
                                                                 Progress progress, std::function<void()> verifying,
                                                                 std::function<void(const Result&)> completion) const
{
    const Ctx& c = m_services;
    auto task = std::make_shared<Task>();
    // A temporary folder that cannot be resolved is no folder (never the root).
    const QString temp = QDir::tempPath();
    const QString work =
        temp + QLatin1Char('/') + workFolderPrefix() + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // mkdir fails on an existing name, so the folder is new and open to this user alone.
    if (temp.isEmpty() || ::mkdir(QFile::encodeName(work).constData(), 0700) != 0) {
        const QString why =
            temp.isEmpty() ? QStringLiteral("一時フォルダがありません") : QString::fromLocal8Bit(std::strerror(errno));
        // Queued, so the caller holds the returned task before it hears of the failure. finish()
        // is not used, as there is no folder to remove.
        onMain([c, task, completion, why] {
            if (!task->cancelled())
                completion(failure(c, "作業用のフォルダを作れませんでした。", why));
        });
        return task;
    }
    // Set only after the folder was made, so cancel() cannot remove one that this task did not
    // create.
    task->work = work;
    if (zip.isLocalFile())
        copyLocal(c, task, zip, work, currentVersion, progress, verifying, completion);
    else
        downloadWeb(c, task, zip, work, currentVersion, progress, verifying, completion);
    return task;
}

// Runs on the calling thread and blocks it. No task is involved, so the work folder stays with the
// caller, after a failure as well.
Result UpdateInstaller::unpackAndVerify(const QString& zipFile, const QString& work,
                                        const QString& currentVersion) const
{
    return unpack(m_services, zipFile, work, currentVersion);
}

std::optional<QString> UpdateInstaller::findApp(const QString& folder)
{
    const QString wanted = runningIdentifier();
    // Sorted by name so that the same archive gives the same app. Links are left out, which keeps
    // the search inside the folder and free of loops.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Plain folders are searched in depth before the next entry. A bundle is not entered, so a
        // helper app inside another app is not found.
        if (entry.suffix() != QStringLiteral("app")) {
            if (const std::optional<QString> inner = findApp(entry.filePath()))
                return inner;
            continue;
        }
        if (bundleIdentifier(entry.filePath() + QStringLiteral("/Contents/Info.plist")) == wanted)
            return entry.filePath();
    }
    return std::nullopt;
}

UpdateInstaller::RunResult UpdateInstaller::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A program that reads its input gets the end of it at once instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // -1 sets no time limit: the calling thread is blocked until the program ends.
    if (!process.waitForStarted(-1))
        return {-1, process.errorString()};
    process.waitForFinished(-1);
    const QByteArray bytes = process.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // Output that is not valid UTF-8 is dropped as a whole; the exit code still counts.
    if (decoder.hasError())
        text.clear();
    // A crash gives -1, the same as a program that did not start, but with the output it had
    // written.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, text};
}

bool UpdateInstaller::canReplace(const QString& bundlePath)
{
    // Links are resolved first, so the tests below see the real place. A path that does not exist
    // becomes empty and is refused.
    const QString path = QFileInfo(bundlePath).canonicalFilePath();
    if (path.isEmpty() || !path.endsWith(QStringLiteral(".app")))
        return false;
    // The test switch lifts the rule about places, not the one about rights.
    if (!anywhereAllowed()) {
        for (const QString& place : unsafePlaces()) {
            if (path.contains(place))
                return false;
        }
    }
    // Contents is swapped inside the bundle, which needs rights on the bundle; giving the bundle a
    // new name needs rights on its parent.
    return writable(QFileInfo(path).absolutePath()) && writable(path);
}

bool UpdateInstaller::canReplaceRunningApp()
{
    return canReplace(AppBundle::path());
}

std::optional<UpdateInstaller::Failure> UpdateInstaller::replaceAfterQuit(const QString& newBundle, bool relaunch)
{
    const QString target = QFileInfo(AppBundle::path()).canonicalFilePath();
    if (target.isEmpty())
        return Failure{QStringLiteral("アプリのフォルダが見つかりません"), AppBundle::path()};
    QString dest = target;
    const QString candidate = QFileInfo(target).absolutePath() + QLatin1Char('/') + QFileInfo(newBundle).fileName();
    // The bundle takes the name of the new one only when it is started again and the name is free.
    // The link test stands apart because exists() follows links and reports a broken one as
    // absent. Otherwise the old name stays.
    if (relaunch && QFileInfo(newBundle).fileName() != QFileInfo(target).fileName() && !QFileInfo::exists(candidate) &&
        !QFileInfo(candidate).isSymLink())
        dest = candidate;
    // The new bundle has to lie in a work folder as download() makes it, because the script
    // deletes that folder when it is done.
    const std::optional<QString> work = workFolderOf(newBundle);
    if (!work)
        return Failure{QStringLiteral("作業用のフォルダが見つかりません"), newBundle};
    // Read once, so the name in the trash and the deletion date in its info file agree.
    const QDateTime now = m_services->clock();
    const QString name = trashName(target, now);
    const QString trash = trashFolder() + QStringLiteral("/files/") + name;
    const QString info = trashFolder() + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
    const QString slot = replacementSlot();
    // Done before the script starts: the script's output is discarded, so a problem with the slot
    // can be reported only from here.
    if (const std::optional<QString> why = claimSlot(slot))
        return Failure{QStringLiteral("差し替えの順番を取れませんでした"), *why};
    QString error;
    // The script polls this lock and goes on when it is free, that is, when this process no longer
    // holds it.
    const std::optional<ProcessLock::Held> lock = ProcessLock::hold(*work + QStringLiteral("/running-XXXXXX"), &error);
    if (!lock)
        return Failure{error, {}};
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    // "sh" becomes $0, so lock->path is $1 and the tries are ${11}; the order must match the
    // assignments at the script's top. As parameters, paths with spaces or quotes are not parsed
    // as shell text. The script sleeps 0.2 seconds after a failed try: with 5 tries it gives up
    // after the sixth, at about 1.2 seconds.
    process.setArguments({QStringLiteral("-c"), QString::fromUtf8(script), QStringLiteral("sh"), lock->path, newBundle,
                          target, trash, relaunch ? QStringLiteral("1") : QStringLiteral("0"), *work, dest, info,
                          trashInfo(target, now), slot, QString::number(m_services->waitTries)});
    // The script outlives the application and must not hang on to its terminal or pipes.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // With no script to wait for it, the lock is given back and its file removed. The work folder
    // stays, so the prepared bundle is not lost.
    if (!process.startDetached(&m_lastScript)) {
        ProcessLock::release(lock->fd);
        QFile::remove(lock->path);
        return Failure{process.errorString(), {}};
    }
    // The lock has to be held from here until the process ends; letting go earlier would have the
    // script swap Contents under the running application.
    m_services->locks->keep(lock->fd);
    return std::nullopt;
}

void UpdateInstaller::prepareForQuit(const UpdateFeed::Feed& feed, const QString& currentVersion)
{
    // One preparation at a time, and none once a bundle is ready. A failed one clears m_preparing,
    // so a later call can try again.
    if (m_preparedBundle || m_preparing || feed.zip.isEmpty())
        return;
    const QString version = feed.version;
    // The completion is queued, so m_preparing is assigned before the lambda resets it.
    m_preparing = download(feed.zip, currentVersion, {}, {}, [this, version](const Result& result) {
        m_preparing.reset();
        if (const auto* failed = std::get_if<Failure>(&result)) {
            SystemLog::write(QStringLiteral("UpdatePrompt: 自動インストールの用意ができませんでした: ") +
                             failed->headline + QLatin1Char(' ') + failed->detail);
            return;
        }
        m_preparedBundle = std::get<QString>(result);
        if (!m_quitWatch) {
            // The connection belongs to this object and ends with the installer. It is made only
            // after a bundle is there, so replaceAtQuit() can read m_preparedBundle without
            // asking.
            m_quitWatch = std::make_unique<QObject>();
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_quitWatch.get(), [this] { replaceAtQuit(); });
        }
        SystemLog::write(QStringLiteral("UpdatePrompt: ") + version +
                         QStringLiteral(" を用意しました。終了したときに差し替えます"));
    });
}

void UpdateInstaller::replaceAtQuit()
{
    // Asked at quitting because the setting may have been changed since the download.
    if (!UpdateRecords::autoInstall()) {
        SystemLog::write(QStringLiteral("UpdatePrompt: 自動インストールがオフになったので、差し替えません"));
        return;
    }
    // Without a relaunch, since the user is quitting; the bundle therefore also keeps its name.
    if (const auto failed = replaceAfterQuit(*m_preparedBundle, false))
        SystemLog::write(QStringLiteral("UpdatePrompt: 終了時の差し替えを始められませんでした: ") +
                         failed->description());
}

// The text that replaceAfterQuit() hands to the shell. If the new Contents cannot be moved into
// place, it moves the old one back; if an earlier run broke off between the two renames, the next
// one first restores .Contents.old.
const char* UpdateInstaller::replacementScript()
{
    return script;
}
