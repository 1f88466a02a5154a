/*
 * Decides whether an update is presented, and in which phase. The automatic offer tests the
 * version and the skip record, fetches the feed beside the page, tests again and then either
 * prepares the archive without a window or presents the offer. The manual check fetches its source
 * and presents whatever comes of it. Both show their request through m_services.present, which the
 * constructor points at a window host of its own when it is empty. At launch the renaming of the
 * application folder comes before the version is recorded.
 */
#include "updatewindow/UpdatePrompt.h"

#include "model/AppInfo.h"
#include "platform/AppBundle.h"
#include "ui/Alerts.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateLaunch.h"
#include "update/UpdatePage.h"
#include "update/UpdateRecords.h"
#include "update/UpdateVersion.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

using Phase = UpdateModel::Phase;

constexpr int completedDelayMs = 800;

// The feed file beside a version's page: the page's folder plus "version.json".
QUrl feedBeside(const QUrl& page)
{
    // resolved() replaces what follows the last slash: "/a/b/" and "/a/b/index.html" both give
    // "/a/b/version.json", but "/a/b" gives "/a/version.json".
    return page.resolved(QUrl(QStringLiteral("version.json")));
}

void announceCompleted(const UpdateTexts& texts, const QString& version)
{
    const QString name = AppInfo::nameInBundle(AppBundle::path());
    Alerts::info(texts.L(QStringLiteral("アップデートが完了しました")),
                 UpdateTexts::format(texts.L(QStringLiteral("%@はバージョン %@ になりました。")), {name, version}));
}

} // namespace

// m_name is built from the member, because the parameter has been moved from by then. This relies
// on m_services being declared before m_name.
UpdatePrompt::UpdatePrompt(Services services) : m_services(std::move(services)), m_name(m_services.name)
{
    // Comes first, because the host and the default prepare step below are built from the
    // completed services.
    m_services.update = UpdateServices::withSystemDefaults(std::move(m_services.update));
    if (!m_services.present) {
        m_host = std::make_unique<UpdateWindow::Host>(m_services.update);
        // Holds a bare pointer to the host that m_host owns, so a copy of present must not be
        // called after the prompt has gone.
        m_services.present = [host = m_host.get()](const UpdateWindow::Request& request) { host->show(request); };
    }
    if (!m_services.prepare)
        m_services.prepare = [installer = m_services.update.installer](const UpdateFeed::Feed& feed,
                                                                       const QString& currentVersion) {
            installer->prepareForQuit(feed, currentVersion);
        };
}

void UpdatePrompt::offerFetched(const QString& appName, const QString& currentVersion, const UpdateFeed::Feed& base,
                                const QUrl& feedURL, const std::optional<UpdateFeed::Feed>& fetched)
{
    // The fetched feed counts only for the version that was offered. If 1.3 was offered and the
    // feed still says 1.2, the base for 1.3 stays, without an archive.
    const UpdateFeed::Feed feed = fetched && fetched->version == base.version ? *fetched : base;
    const UpdateFeed::Source source = UpdateFeed::Source::remote(feedURL);
    const UpdateWindow::Request request{appName, currentVersion, feed, source, Phase::of(Phase::Kind::offer)};
    // A snapshot is presented whatever the versions and the skip record say.
    if (UpdateLaunch::isSnapshotting())
        return m_services.present(request);
    // offer() has tested this already, but the records may have changed during the fetch, for
    // instance by a skip in an open window.
    if (!UpdateVersion::isNewer(feed.version, currentVersion) || UpdateRecords::isSkipped(feed.version))
        return;
    // Goes ahead without a window only if the user chose it, the feed has an archive and the
    // running copy can be replaced; otherwise the window asks.
    if (UpdateRecords::autoInstall() && !feed.zip.isEmpty() && UpdateInstaller::canReplaceRunningApp())
        return m_services.prepare(feed, currentVersion);
    m_services.present(request);
}

bool UpdatePrompt::offer(const QString& appName, const QString& currentVersion, const QString& latest, const QUrl& url)
{
    if (qEnvironmentVariable("UPDATE_PROMPT_TEST_RESET") == QStringLiteral("1"))
        UpdateRecords::clearRecords();
    if (!UpdateLaunch::isSnapshotting() &&
        (!UpdateVersion::isNewer(latest, currentVersion) || UpdateRecords::isSkipped(latest)))
        return false;
    const UpdateFeed::Feed base{latest, url, {}, {}};
    // Without a page there is no place to look for a feed, so the offer is presented at once and
    // has no source.
    if (url.isEmpty()) {
        m_services.present({appName, currentVersion, base, std::nullopt, Phase::of(Phase::Kind::offer)});
        return true;
    }
    const QUrl feedURL = feedBeside(url);
    UpdateFeed::fetch(m_services.update.network, UpdateFeed::Source::remote(feedURL),
                      [this, alive = std::weak_ptr<int>(m_alive), appName, currentVersion, base,
                       feedURL](const std::optional<UpdateFeed::Feed>& fetched, bool) {
                          // Tested before `this` is used; the weak pointer expires with the
                          // prompt.
                          if (alive.lock())
                              offerFetched(appName, currentVersion, base, feedURL, fetched);
                      });
    // Says only that the offer was not dropped at once; offerFetched() may still drop it.
    return true;
}

void UpdatePrompt::checkNow(const QString& appName, const QString& currentVersion, const UpdateFeed::Source& source)
{
    UpdateFeed::fetch(
        m_services.update.network, source,
        [alive = std::weak_ptr<int>(m_alive), present = m_services.present, appName, currentVersion,
         source](const std::optional<UpdateFeed::Feed>& feed, bool missing) {
            if (!alive.lock())
                return;
            if (feed) {
                // The skip record is not asked, so a manual check offers a skipped version again.
                const Phase::Kind kind =
                    UpdateVersion::isNewer(feed->version, currentVersion) ? Phase::Kind::offer : Phase::Kind::upToDate;
                return present({appName, currentVersion, *feed, source, Phase::of(kind)});
            }
            // Without an answer the running version stands in for the feed, with the source's
            // fallback page if there is one.
            const UpdateFeed::Feed running{currentVersion, UpdatePage::fallbackURL(source).value_or(QUrl()), {}, {}};
            present({appName, currentVersion, running, source,
                     Phase::of(missing ? Phase::Kind::notPublished : Phase::Kind::checkFailed)});
        });
}

bool UpdatePrompt::beginLaunch()
{
    // Returns before the version is recorded, so that a launch stopped for the renaming leaves the
    // record, and the news of a finished update, to the next one.
    if (m_name.fixIfNeeded())
        return true;
    noteLaunchedVersion();
    return false;
}

void UpdatePrompt::noteLaunchedVersion()
{
    const std::optional<QString> completed = UpdateLaunch::noteLaunchedVersion(UpdateInstaller::canReplaceRunningApp());
    if (!completed)
        return;
    // Copied into the timer, which may fire after the prompt has gone.
    const UpdateTexts texts = m_services.update.texts;
    QTimer::singleShot(completedDelayMs, qApp, [texts, version = *completed] { announceCompleted(texts, version); });
}

void UpdatePrompt::showCompleted(const QString& version) const
{
    announceCompleted(m_services.update.texts, version);
}
