#pragma once

#include "update/UpdateFeed.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateReleaseNotes.h"
#include "updatewindow/UpdateServices.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the update window shows of one update and what its buttons do. Main thread; `changed` is
// sent after every change of the phase, the notes or the automatic installation.
class UpdateModel : public QObject {
    Q_OBJECT

public:
    struct Phase {
        enum class Kind { offer, downloading, installing, failed, upToDate, checkFailed, notPublished };
        Kind kind = Kind::offer;
        double fraction = 0; // downloading
        qint64 received = 0; // downloading
        qint64 total = 0;    // downloading
        QString headline;    // failed
        QString detail;      // failed
        static Phase of(Kind kind) { return {kind, 0, 0, 0, {}, {}}; }
        static Phase downloading(double fraction, qint64 received, qint64 total)
        {
            return {Kind::downloading, fraction, received, total, {}, {}};
        }
        static Phase failed(const QString& headline, const QString& detail)
        {
            return {Kind::failed, 0, 0, 0, headline, detail};
        }
        bool operator==(const Phase&) const = default;
    };

    UpdateModel(const UpdateServices& services, const QString& appName, const QString& currentVersion,
                const UpdateFeed::Feed& feed, const std::optional<UpdateFeed::Source>& source, const Phase& phase,
                QObject* parent = nullptr);
    ~UpdateModel() override;

    const UpdateServices& services() const { return m_services; }
    const QString& appName() const { return m_appName; }
    const QString& currentVersion() const { return m_currentVersion; }
    const UpdateFeed::Feed& feed() const { return m_feed; }
    const std::optional<UpdateFeed::Source>& source() const { return m_source; }
    const Phase& phase() const { return m_phase; }
    void setPhase(const Phase& phase);
    const QList<UpdateReleaseNote>& notes() const { return m_notes; }
    bool notesLoaded() const { return m_notesLoaded; }
    bool autoInstall() const { return m_autoInstall; }
    void setAutoInstall(bool on); // written to the user defaults at once
    const std::shared_ptr<UpdateInstaller::Task>& task() const { return m_task; }

    // The feed has an archive and the running copy can replace itself.
    bool canInstall() const;
    // The feed's page, else the folder of the feed file; none without either.
    std::optional<QUrl> pageURL() const;

    void install();
    void skip();
    void later();
    void close();
    void openPage();
    void cancelDownload();
    // Reads the feed's release notes, then calls `done` (not when the model is gone by then).
    void loadNotes(std::function<void()> done = {});

    // Closes the window; set by the window.
    std::function<void()> onClose;

Q_SIGNALS:
    void changed();

private:
    void installed(const UpdateInstaller::Result& result);
    void setNotes(const std::optional<QString>& text);

    UpdateServices m_services;
    QString m_appName;
    QString m_currentVersion;
    UpdateFeed::Feed m_feed;
    std::optional<UpdateFeed::Source> m_source;
    Phase m_phase;
    QList<UpdateReleaseNote> m_notes;
    bool m_notesLoaded = false;
    bool m_autoInstall = false;
    std::shared_ptr<UpdateInstaller::Task> m_task;
};
