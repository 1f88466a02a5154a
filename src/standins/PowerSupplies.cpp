/*
 * Reads the kernel's power supply folders and condenses them into the battery text. One pass sorts
 * the supplies into batteries and adapters; from that Reading come the power source, the combined
 * percentage and the status word. Attribute files are opened anew at each query, so values used in
 * one text may be read at slightly different moments. Missing or unreadable attributes lead to
 * fallbacks rather than errors.
 */
#include "standins/PowerSupplies.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct Supply {
    QDir dir;

    // A missing, unreadable or blank attribute gives an empty string, so callers cannot tell these
    // apart.
    QString value(const char* name) const
    {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).trimmed();
    }
    std::optional<double> number(const char* name) const
    {
        bool ok = false;
        const double v = value(name).toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    }
    // Peripherals (a mouse's battery, a phone on USB) report scope "Device"; they do not power the machine.
    bool powersSystem() const { return value("scope") != QStringLiteral("Device"); }
    bool isBattery() const
    {
        // Only an explicit "0" rules a battery out; a driver without a "present" file still
        // counts.
        return value("type") == QStringLiteral("Battery") && value("present") != QStringLiteral("0");
    }
};

struct Reading {
    QList<Supply> batteries;
    bool anyOnlineKnown = false;
    bool anyOnline = false;
};

Reading readSupplies(const QString& sysRoot)
{
    Reading r;
    const QDir root(sysRoot + QStringLiteral("/class/power_supply"));
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const Supply s{QDir(root.filePath(name))};
        if (!s.powersSystem())
            continue;
        if (s.isBattery()) {
            r.batteries << s;
            continue;
        }
        const QString online = s.value("online");
        // A supply without "online" says nothing about mains power, so it must not set
        // anyOnlineKnown; otherwise onAdapter would skip its look at the batteries.
        if (online.isEmpty())
            continue;
        r.anyOnlineKnown = true;
        // One supply online is enough, whatever the others report.
        r.anyOnline = r.anyOnline || online == QStringLiteral("1");
    }
    return r;
}

bool onAdapter(const Reading& r)
{
    if (r.anyOnlineKnown)
        return r.anyOnline;
    // No adapter reports itself: only a discharging battery says the machine runs on it.
    for (const Supply& b : r.batteries) {
        if (b.value("status") == QStringLiteral("Discharging"))
            return false;
    }
    // Also reached without batteries, so a desktop machine that lists no supplies counts as
    // running on the adapter.
    return true;
}

// now/full summed over the batteries when every one has the pair; nullopt otherwise.
std::optional<double> summedShare(const QList<Supply>& batteries, const char* now, const char* full)
{
    double sumNow = 0;
    double sumFull = 0;
    for (const Supply& b : batteries) {
        const auto n = b.number(now);
        const auto f = b.number(full);
        // One incomplete battery rejects the whole sum, because a total over some of them would
        // mislead. Requiring a positive full value also keeps the divisor above zero for a
        // non-empty list.
        if (!n || !f || *f <= 0)
            return std::nullopt;
        sumNow += *n;
        sumFull += *f;
    }
    // Weights batteries by size: 30 of 50 and 10 of 30 give 40 of 80, so 50 %, where the plain
    // mean of 60 and 33.3 would be about 47.
    return 100.0 * sumNow / sumFull;
}

// Tries energy, then charge, then the mean of the reported capacities. The two units are never
// mixed in one sum. The list must not be empty, as the last step divides by its size; batteryText
// returns earlier in that case.
std::optional<int> percent(const QList<Supply>& batteries)
{
    std::optional<double> share = summedShare(batteries, "energy_now", "energy_full");
    if (!share)
        share = summedShare(batteries, "charge_now", "charge_full");
    if (!share) {
        double sum = 0;
        for (const Supply& b : batteries) {
            const auto c = b.number("capacity");
            if (!c)
                return std::nullopt;
            sum += *c;
        }
        share = sum / batteries.size();
    }
    // Rounds before limiting: 99.6 becomes 100, and a battery holding 51 of a nominal 50 gives
    // 102, which is cut to 100.
    return std::clamp(static_cast<int>(std::lround(*share)), 0, 100);
}

// The first battery that is charging or discharging decides for the whole machine, so "Full"
// followed by "Discharging" gives "discharging". Without such a battery, "charged" needs each one
// to be full; other cases depend on the adapter.
QString statusWord(const QList<Supply>& batteries, bool adapter)
{
    bool allFull = true;
    for (const Supply& b : batteries) {
        const QString status = b.value("status");
        if (status == QStringLiteral("Charging"))
            return QStringLiteral("charging");
        if (status == QStringLiteral("Discharging"))
            return QStringLiteral("discharging");
        allFull = allFull && status == QStringLiteral("Full");
    }
    if (allFull)
        return QStringLiteral("charged");
    return adapter ? QStringLiteral("AC attached; not charging") : QStringLiteral("discharging");
}

} // namespace

namespace PowerSupplies {

QString batteryText(const QString& sysRoot)
{
    const Reading r = readSupplies(sysRoot);
    const bool adapter = onAdapter(r);
    QString text = adapter ? QStringLiteral("Now drawing from 'AC Power'\n")
                           : QStringLiteral("Now drawing from 'Battery Power'\n");
    if (r.batteries.isEmpty())
        return text;
    const std::optional<int> pct = percent(r.batteries);
    // Without a percentage the battery line is left out entirely, and only the power source is
    // reported.
    if (!pct)
        return text;
    return text + QStringLiteral(" -InternalBattery-0 (id=0)\t") + QString::number(*pct) + QStringLiteral("%; ") +
           statusWord(r.batteries, adapter) + QStringLiteral("; (no estimate) present: true\n");
}

} // namespace PowerSupplies
