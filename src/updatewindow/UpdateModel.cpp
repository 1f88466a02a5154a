/*
 * Drives one update from the offer to the replacement and reports each step through changed().
 * install() starts the installer's download, whose callbacks move the phase on and end in
 * installed(); that shows a failure, or hands the new bundle over for replacement and asks the
 * application to quit. Release notes take a path of their own, from a file or the network through
 * one delivery step into setNotes(). The callbacks hold a QPointer, so an answer that comes after
 * the model's end is dropped.
 */
#include "updatewindow/UpdateModel.h"

#include "platform/SystemLog.h"
#include "update/UpdateNetwork.h"
#include "update/UpdatePage.h"
#include "update/UpdateRecords.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>

namespace {

// One invalid sequence rejects the whole text. Stateless makes a character cut off at the end
// count as an error too.
std::optional<QString> utf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so hasError() has to be asked
    // after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Reads at most feedSizeCap bytes; a file that cannot be opened gives no text.
std::optional<QString> readNotesFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return utf8(file.read(UpdateNetwork::feedSizeCap));
}

} // namespace

// The services are completed here, so the installer, the opener and terminate are called below
// without a check for empty ones.
UpdateModel::UpdateModel(const UpdateServices& services, const QString& appName, const QString& currentVersion,
                         const UpdateFeed::Feed& feed, const std::optional<UpdateFeed::Source>& source,
                         const Phase& phase, QObject* parent)
    : QObject(parent), m_services(UpdateServices::withSystemDefaults(services)), m_appName(appName),
      m_currentVersion(currentVersion), m_feed(feed), m_source(source), m_phase(phase),
      m_autoInstall(UpdateRecords::autoInstall())
{
}

UpdateModel::~UpdateModel() = default;

void UpdateModel::setPhase(const Phase& phase)
{
    // Progress with unchanged numbers ends here and sends no signal.
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT changed();
}

void UpdateModel::setAutoInstall(bool on)
{
    if (m_autoInstall == on)
        return;
    m_autoInstall = on;
    UpdateRecords::setAutoInstall(on);
    Q_EMIT changed();
}

bool UpdateModel::canInstall() const
{
    return !m_feed.zip.isEmpty() && UpdateInstaller::canReplaceRunningApp();
}

std::optional<QUrl> UpdateModel::pageURL() const
{
    if (!m_feed.page.isEmpty())
        return m_feed.page;
    return UpdatePage::fallbackURL(m_source);
}

void UpdateModel::install()
{
    // Without an archive, or when the running copy cannot be replaced, the page is opened in place
    // of the installation and the window closes.
    if (!canInstall()) {
        UpdatePage::open(m_services.opener, pageURL());
        return close();
    }
    // Set before the download starts, so that these zeros cannot overwrite progress that a
    // callback has reported.
    setPhase(Phase::downloading(0, 0, 0));
    const QPointer<UpdateModel> self(this);
    m_task = m_services.installer->download(
        m_feed.zip, m_currentVersion,
        [self](double fraction, qint64 received, qint64 total) {
            if (self)
                self->setPhase(Phase::downloading(fraction, received, total));
        },
        [self] {
            if (self)
                self->setPhase(Phase::of(Phase::Kind::installing));
        },
        [self](const UpdateInstaller::Result& result) {
            if (self)
                self->installed(result);
        });
}

void UpdateModel::installed(const UpdateInstaller::Result& result)
{
    // The task is over; once it is dropped, a later close() has nothing to cancel.
    m_task.reset();
    if (const auto* failed = std::get_if<UpdateInstaller::Failure>(&result)) {
        SystemLog::write(QStringLiteral("UpdatePrompt: インストールできませんでした: ") + failed->headline +
                         QLatin1Char(' ') + failed->detail);
        return setPhase(Phase::failed(failed->headline, failed->detail));
    }
    const QString bundle = std::get<QString>(result);
    const bool relaunch = qEnvironmentVariable("UPDATE_PROMPT_TEST_NO_RELAUNCH") != QStringLiteral("1");
    // The replacement waits for the quit, so it has to be set up before terminate(). A returned
    // failure keeps the application running and shows in the window.
    if (const auto failed = m_services.installer->replaceAfterQuit(bundle, relaunch)) {
        SystemLog::write(QStringLiteral("UpdatePrompt: 差し替えを始められませんでした: ") + failed->description());
        return setPhase(Phase::failed(m_services.texts.L(QStringLiteral("アプリを差し替えられませんでした。")),
                                      failed->description()));
    }
    SystemLog::write(QStringLiteral("UpdatePrompt: 確認が通りました。終了して差し替えます: ") + bundle);
    m_services.terminate();
}

void UpdateModel::skip()
{
    UpdateRecords::skip(m_feed.version);
    close();
}

void UpdateModel::later()
{
    close();
}

void UpdateModel::close()
{
    // Does not look at the phase, so skip(), later() and openPage() also cancel whatever task is
    // still there.
    if (m_task)
        m_task->cancel();
    if (onClose)
        onClose();
}

void UpdateModel::openPage()
{
    UpdatePage::open(m_services.opener, pageURL());
    close();
}

void UpdateModel::cancelDownload()
{
    if (m_task)
        m_task->cancel();
    m_task.reset();
    // Back to the offer, from which install() can start a new task.
    setPhase(Phase::of(Phase::Kind::offer));
}

void UpdateModel::loadNotes(std::function<void()> done)
{
    const QUrl url = m_feed.notes;
    // Having no notes counts as loaded, and `done` still runs, here before loadNotes() returns.
    if (url.isEmpty()) {
        m_notesLoaded = true;
        Q_EMIT changed();
        if (done)
            done();
        return;
    }
    const QPointer<UpdateModel> self(this);
    auto deliver = [self, done = std::move(done)](const std::optional<QString>& text) {
        if (!self)
            return;
        self->setNotes(text);
        if (done)
            done();
    };
    if (url.isLocalFile()) {
        // The file is read on a pool thread, where the model must not be touched. The text is
        // queued to the application's thread, and only there does deliver look at the model.
        QThreadPool::globalInstance()->start([path = url.toLocalFile(), deliver = std::move(deliver)] {
            const std::optional<QString> text = readNotesFile(path);
            QMetaObject::invokeMethod(
                qApp, [deliver, text] { deliver(text); }, Qt::QueuedConnection);
        });
        return;
    }
    UpdateNetwork::get(m_services.network, url, [deliver = std::move(deliver)](const UpdateNetwork::Answer& answer) {
        // An error, another status or an empty body is delivered as no text; setNotes() then marks
        // the notes as loaded with an empty list.
        if (answer.error || answer.status != 200 || answer.body.isEmpty())
            return deliver(std::nullopt);
        deliver(utf8(answer.body));
    });
}

void UpdateModel::setNotes(const std::optional<QString>& text)
{
    m_notes = text ? UpdateReleaseNotes::parse(*text, m_currentVersion, m_feed.version) : QList<UpdateReleaseNote>();
    m_notesLoaded = true;
    Q_EMIT changed();
}
