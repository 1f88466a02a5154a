#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One instance per configuration folder. The first process holds a lock and listens on a local
// socket in a folder of the user's runtime folder that only the user can enter; a later launch asks
// it to show its main window. The request is one fixed word and the answer another: nothing read
// from the socket is used for anything else. Main thread.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    // What the first instance answered a later launch.
    enum class Answer {
        none,  // nobody answered (no first instance, or it did not answer in time)
        shown, // it showed its main window: the later launch ends
        asks,  // it leaves the decision to the later launch, which asks the user
    };

    // folder: where the lock and the socket live (made 0700 when missing); key: what tells the
    // instances of one configuration folder from those of another.
    InstanceChannel(QString folder, const QString& key, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The runtime folder's own folder of the application.
    static QString defaultFolder();

    // Becomes the first instance and listens; false while another instance holds the place or the
    // folder is not one only this user can enter.
    bool claim();
    bool claimed() const { return m_server != nullptr; }

    // Asks the first instance to show its main window, waiting at most `timeoutMs`.
    Answer askFirst(int timeoutMs = 3000) const;

    // What this first instance answers a later launch; none: it shows nothing and leaves it to ask.
    std::function<Answer()> onRequest;

    QString socketPath() const { return m_socketPath; }

private:
    bool folderIsPrivate() const;
    void accept();
    void answer(QLocalSocket* socket);

    QString m_folder;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
