/*
 * Decides whether a newer version reaches the user, and in which form. The automatic road, offer,
 * drops old and skipped versions at once, fetches the feed beside the version's page and lets
 * offerFetched judge again before a window opens or an installation is prepared. The manual road,
 * checkNow, ignores the skip record and ends in a window whatever the fetch brings. Both rest on
 * isNewer; the skipped version and the automatic installation are read from the user defaults at
 * the moment of each decision. Texts go through L, which tries the bundle's table before the
 * application's lookup.
 */
#include "update/UpdatePrompt.h"

#include "model/L.h"
#include "platform/AppBundle.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateUrls.h"
#include "update/UpdateWindow.h"
#include "update/Website.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <limits>

namespace {

using Phase = UpdateModel::Phase;

// A piece of a version: an optional sign and ASCII digits that fit 64 bits, else 0.
qint64 pieceValue(const QString& piece)
{
    const qsizetype start = (piece.startsWith(QLatin1Char('+')) || piece.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (piece.size() == start)
        return 0;
    // The conversion below tolerates spaces around a number, so the digits are checked here first:
    // "3 " reads 0, not 3.
    for (qsizetype i = start; i < piece.size(); ++i) {
        if (piece[i] < QLatin1Char('0') || piece[i] > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    // The whole piece is converted, sign included: "-3" gives -3. Digits beyond 64 bits clear ok
    // and read 0.
    const qint64 value = piece.toLongLong(&ok);
    return ok ? value : 0;
}

// Empty parts are dropped, not read as 0: "1..2" gives 1 and 2, the same as "1.2".
QList<qint64> versionPieces(const QString& text)
{
    QList<qint64> pieces;
    for (const QString& piece : text.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        pieces << pieceValue(piece);
    return pieces;
}

// The bundle's language that the user prefers most; the development language when none fits.
QString preferredLocalization()
{
    const QDir resources(AppBundle::resourcesPath());
    const QStringList folders = resources.entryList({QStringLiteral("*.lproj")}, QDir::Dirs);
    for (const QString& ui : QLocale::system().uiLanguages()) {
        // Each language is tried whole and then by its first part, before the next preference gets
        // a turn: "de-AT" looks for de-AT.lproj, then de.lproj.
        for (const QString& candidate : {ui, ui.section(QLatin1Char('-'), 0, 0)}) {
            if (folders.contains(candidate + QStringLiteral(".lproj")))
                return candidate;
        }
    }
    return QStringLiteral("ja");
}

// The "UpdatePrompt" table of the preferred language; none for Japanese. Read once.
const std::optional<QHash<QString, QString>>& foreignTable()
{
    // The static is initialized once even when several threads arrive together, which lets L run
    // on any thread. A language changed later counts from the next start.
    static const std::optional<QHash<QString, QString>> table = []() -> std::optional<QHash<QString, QString>> {
        const QString lang = preferredLocalization();
        if (lang.startsWith(QStringLiteral("ja")))
            return std::nullopt;
        QFile file(AppBundle::resourcesPath() + QLatin1Char('/') + lang + QStringLiteral(".lproj/UpdatePrompt.json"));
        // A table that cannot be opened becomes an empty one: every lookup misses and L falls back
        // to localize. Broken JSON ends the same way, since its object is empty.
        if (!file.open(QIODevice::ReadOnly))
            return QHash<QString, QString>{};
        QHash<QString, QString> entries;
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it->isString())
                entries.insert(it.key(), it->toString());
        }
        return entries;
    }();
    return table;
}

// The caller owns the settings object; in the one-line uses below it lives until the end of the
// statement.
std::unique_ptr<QSettings> defaults()
{
    return UserDefaults::open();
}

std::optional<QString> skippedVersion()
{
    const QVariant value = defaults()->value(QLatin1String(UserDefaults::Key::skippedVersion));
    // A stored value of another type counts as no skip at all.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// A skip also covers everything older: with 1.5 skipped, 1.4 and 1.5 are hidden and 1.6 is shown.
bool hiddenBySkip(const QString& version)
{
    const std::optional<QString> skipped = skippedVersion();
    return skipped && !UpdatePrompt::isNewer(version, *skipped);
}

// The feed file beside a version's page: the page's folder plus "version.json".
QUrl feedBeside(const QUrl& page)
{
    // Resolving replaces what follows the last slash: "app/1.3.html" and "app/" both give
    // "app/version.json".
    return page.resolved(QUrl(QStringLiteral("version.json")));
}

void offerFetched(const QString& appName, const QString& currentVersion, const UpdatePrompt::Feed& base,
                  const QUrl& feedURL, const std::optional<UpdatePrompt::Feed>& fetched)
{
    // The fetched feed counts only when its version is the same text as the offered one, so
    // "1.2.0" does not match "1.2". Otherwise base stays, whose empty zip rules out the automatic
    // installation below.
    const UpdatePrompt::Feed feed = fetched && fetched->version == base.version ? *fetched : base;
    const UpdatePrompt::Source source = UpdatePrompt::Source::remote(feedURL);
    // Comes before the filters, so that a snapshot gets its window even for an old or skipped
    // version.
    if (UpdatePrompt::isSnapshotting())
        return UpdateWindow::show(appName, currentVersion, feed, source, Phase::of(Phase::Kind::offer));
    // Checked again although offer did so: the skip record may have changed while the feed was on
    // its way.
    if (!UpdatePrompt::isNewer(feed.version, currentVersion) || hiddenBySkip(feed.version))
        return;
    if (UpdatePrompt::autoInstall() && !feed.zip.isEmpty() && UpdateInstaller::canReplaceRunningApp())
        return UpdateInstaller::prepareForQuit(feed, currentVersion);
    UpdateWindow::show(appName, currentVersion, feed, source, Phase::of(Phase::Kind::offer));
}

} // namespace

std::optional<UpdatePrompt::Tint> UpdatePrompt::tint;
// A plain static without a lock: set it before other threads call L.
std::function<QString(const QString&)> UpdatePrompt::localize = [](const QString& key) { return key; };

// The first differing piece decides, and missing pieces count as 0: "1.2" against "1.2.1" compares
// 1 with 1, 2 with 2, then 0 with 1, and gives false. Equal versions give false too.
bool UpdatePrompt::isNewer(const QString& a, const QString& than)
{
    const QList<qint64> left = versionPieces(a);
    const QList<qint64> right = versionPieces(than);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = i < left.size() ? left[i] : 0;
        const qint64 y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

// True means only that the version passed the first filter; offerFetched can still drop it.
bool UpdatePrompt::offer(const QString& appName, const QString& currentVersion, const QString& latest, const QUrl& url)
{
    // The records are cleared before the filter below reads them, so an earlier skip cannot hide
    // the test's version.
    if (qEnvironmentVariable("UPDATE_PROMPT_TEST_RESET") == QStringLiteral("1"))
        clearRecords();
    if (!isSnapshotting() && (!isNewer(latest, currentVersion) || hiddenBySkip(latest)))
        return false;
    const Feed base{latest, url, {}, {}};
    // Without a page there is no feed address to derive: the window opens at once, and automatic
    // installation is not considered.
    if (url.isEmpty()) {
        UpdateWindow::show(appName, currentVersion, base, std::nullopt, Phase::of(Phase::Kind::offer));
        return true;
    }
    const QUrl feedURL = feedBeside(url);
    // Captures copies, since the caller's strings may be gone when the feed arrives. Whether it
    // was missing does not matter here: base is shown either way.
    fetchChecked(Source::remote(feedURL), [=](const std::optional<Feed>& fetched, bool) {
        offerFetched(appName, currentVersion, base, feedURL, fetched);
    });
    return true;
}

void UpdatePrompt::checkNow(const QString& appName, const QString& currentVersion, const Source& source)
{
    fetchChecked(source, [=](const std::optional<Feed>& feed, bool missing) {
        if (feed) {
            // The skip record is not asked: a version skipped earlier is offered again when the
            // user checks by hand.
            const Phase::Kind kind =
                isNewer(feed->version, currentVersion) ? Phase::Kind::offer : Phase::Kind::upToDate;
            return UpdateWindow::show(appName, currentVersion, *feed, source, Phase::of(kind));
        }
        // The window needs a feed even after a failure, so the running version stands in, with the
        // feed's folder as its page.
        const Feed running{currentVersion, fallbackURL(source).value_or(QUrl()), {}, {}};
        UpdateWindow::show(appName, currentVersion, running, source,
                           Phase::of(missing ? Phase::Kind::notPublished : Phase::Kind::checkFailed));
    });
}

// There is one record: skipping 1.6 replaces a skipped 1.5.
void UpdatePrompt::skip(const QString& version)
{
    defaults()->setValue(QLatin1String(UserDefaults::Key::skippedVersion), version);
}

bool UpdatePrompt::isSkipped(const QString& version)
{
    return hiddenBySkip(version);
}

bool UpdatePrompt::autoInstall()
{
    return defaults()->value(QLatin1String(autoInstallKey), false).toBool();
}

void UpdatePrompt::setAutoInstall(bool on)
{
    defaults()->setValue(QLatin1String(autoInstallKey), on);
}

std::optional<QUrl> UpdatePrompt::fallbackURL(const std::optional<Source>& source)
{
    if (!source)
        return std::nullopt;
    // "." drops the file name and keeps the slash: "app/version.json" gives "app/".
    return source->feed.resolved(QUrl(QStringLiteral(".")));
}

void UpdatePrompt::openPage(const std::optional<QUrl>& url)
{
    if (!url || url->isEmpty())
        return;
    // An address that is not https never reaches the desktop's opener: the website's page does.
    if (!UpdateUrls::usable(*url))
        return UpdateUrls::open(Website::url(QString::fromLatin1(Website::productPath)));
    // Local files get this far only in test mode, because usable refuses them otherwise.
    if (!url->isLocalFile())
        return UpdateUrls::open(*url);
    // No file manager here selects an item on request: the archive's folder opens.
    const std::optional<QUrl> zip = newestZip(*url);
    UpdateUrls::open(zip ? QUrl::fromLocalFile(QFileInfo(zip->toLocalFile()).absolutePath()) : *url);
}

std::optional<QUrl> UpdatePrompt::newestZip(const QUrl& folder)
{
    const QDir dir(folder.toLocalFile());
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::optional<QFileInfo> newest;
    qint64 newestStamp = std::numeric_limits<qint64>::min();
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() != QStringLiteral("zip"))
            continue;
        // Without a date an entry counts as the distant past; the first listed wins a tie.
        const QDateTime modified = entry.lastModified();
        const qint64 stamp = modified.isValid() ? modified.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        // The first archive is taken whatever its stamp; without that test one with no date, whose
        // stamp equals the starting minimum, would be passed over. With stamps 100, 300, 300 the
        // second entry wins.
        if (newest && stamp <= newestStamp)
            continue;
        newest = entry;
        newestStamp = stamp;
    }
    if (!newest)
        return std::nullopt;
    return QUrl::fromLocalFile(newest->absoluteFilePath());
}

QString UpdatePrompt::L(const QString& key)
{
    if (const auto& table = foreignTable()) {
        const auto it = table->constFind(key);
        // A key the table lacks is not an error: it goes on to localize.
        if (it != table->constEnd())
            return *it;
    }
    return localize(key);
}

QString UpdatePrompt::format(const QString& format, const QStringList& args)
{
    return fillPlaceholders(format, args);
}

QString UpdatePrompt::join(const QString& a, const QString& b)
{
    // Must come first: back() below needs at least one character.
    if (a.isEmpty())
        return b;
    static const QString closers = QStringLiteral("。．！？");
    if (closers.contains(a.back()))
        return a + b;
    return a + QLatin1Char(' ') + b;
}
