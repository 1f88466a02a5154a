#pragma once

#include "update/ProcessLock.h"
#include "update/UpdateFeed.h"
#include "update/UpdateNetwork.h"
#include "update/UpdateTexts.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QNetworkAccessManager;
class QNetworkReply;

// Replacing the running application with a downloaded one: the archive is fetched into a work
// folder, its signature checked, unpacked and looked at; a detached script swaps the application
// folder's Contents once the application has ended.
class UpdateInstaller {
public:
    // What failed (the update window's headline) and why or what to do; the detail may be empty.
    struct Failure {
        QString headline;
        QString detail;
        QString description() const { return detail.isEmpty() ? headline : headline + QLatin1Char(' ') + detail; }
        bool operator==(const Failure&) const = default;
    };

    // The verified application folder inside its work folder, or why there is none.
    using Result = std::variant<QString, Failure>;

    // One download, main thread. Once cancelled, nothing more of it reaches the caller and its work
    // folder goes (at once, or when a job that uses it off the main thread has ended).
    class Task {
    public:
        Task();
        ~Task();
        Task(const Task&) = delete;
        Task& operator=(const Task&) = delete;

        void cancel();
        bool cancelled() const { return m_cancelled; }

        // The session goes with the event loop: it may be dropped from inside one of its replies' signals.
        struct LaterDeleter {
            void operator()(QNetworkAccessManager* session) const;
        };
        // A web download's session and reply; none for a local file.
        std::unique_ptr<QNetworkAccessManager, LaterDeleter> session;
        QPointer<QNetworkReply> reply;
        QString work;      // the work folder, once made
        bool busy = false; // a job off the main thread uses the work folder

    private:
        bool m_cancelled = false;
    };

    using Progress = std::function<void(double fraction, qint64 received, qint64 total)>;

    static constexpr int downloadTimeoutSeconds = 60;
    static constexpr qint64 archiveSizeCap = qint64(512) << 20;
    // The body of a web download waits in the socket beyond this, and is written in pieces of it.
    static constexpr qint64 downloadChunk = qint64(256) << 10;

    // What the installer works with; the system's own unless a test hands in its own.
    struct Services {
        UpdateNetwork::Config network;
        QByteArray signingKey; // empty: the maker's key
        UpdateTexts texts;
        int waitTries = 3000; // of 0.2 seconds for the application's end: about ten minutes
        // Holds the locks the replacement scripts wait on; empty: one of its own, kept for as long as
        // the installer lives.
        std::shared_ptr<ProcessLock::Keeper> locks;
        std::function<QDateTime()> clock; // the time in the Trash's names; empty: the local time now
    };

    UpdateInstaller();
    explicit UpdateInstaller(Services services);
    ~UpdateInstaller();
    UpdateInstaller(const UpdateInstaller&) = delete;
    UpdateInstaller& operator=(const UpdateInstaller&) = delete;

    const Services& services() const { return *m_services; }

    // Main thread; returns at once. The callbacks arrive on the main thread: progress any number
    // of times, then verifying once, then completion once (a failure before the archive is there
    // calls only completion). The signature is `<zip>.sig` beside the archive.
    std::shared_ptr<Task> download(const QUrl& zip, const QString& currentVersion, Progress progress,
                                   std::function<void()> verifying,
                                   std::function<void(const Result&)> completion) const;

    // Read afresh on every call: the application folder (links resolved) is named "*.app", lies in
    // no synced or transient place, and both it and the folder that holds it are writable.
    static bool canReplaceRunningApp();
    static bool canReplace(const QString& bundlePath);

    // Starts the script that swaps the running folder's Contents for the new one's once this
    // process has ended; the caller then lets the application quit. None when it started.
    std::optional<Failure> replaceAfterQuit(const QString& newBundle, bool relaunch);
    // The process id of the last started script; 0 before the first.
    qint64 lastScript() const { return m_lastScript; }

    // The automatic road: download and verify the feed's archive now, replace the application
    // (without reopening it) when it quits, unless automatic installation was switched off
    // meanwhile.
    void prepareForQuit(const UpdateFeed::Feed& feed, const QString& currentVersion);

    // Off the main thread: signature, unpacking into `work`/x, the application in it, its version
    // and its soundness.
    Result unpackAndVerify(const QString& zipFile, const QString& work, const QString& currentVersion) const;
    // The first application folder whose identifier is the running one's; folders inside an
    // application folder and hidden ones are not looked at.
    static std::optional<QString> findApp(const QString& folder);

    struct RunResult {
        int status = -1;
        QString output; // standard output and error together
    };
    static RunResult run(const QString& program, const QStringList& arguments);

    // The name of the work folders: "update-" + the bundle identifier + "-".
    static QString workFolderPrefix();
    // The file that lets one replacement run at a time, where only this user can write:
    // $XDG_RUNTIME_DIR when it is this user's own, else the configuration folder.
    static QString replacementSlot();
    // The replacement script as /bin/sh runs it (parameters: lock, new, target, trash, relaunch,
    // work, dest, trash information file, its text, replacement slot, tries).
    static const char* replacementScript();

private:
    void replaceAtQuit();

    std::shared_ptr<const Services> m_services;
    qint64 m_lastScript = 0;
    // The automatic road's state, main thread only.
    std::optional<QString> m_preparedBundle;
    std::shared_ptr<Task> m_preparing;
    // The context of the connection to the application's end.
    std::unique_ptr<QObject> m_quitWatch;
};
