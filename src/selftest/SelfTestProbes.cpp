/*
 * Measures and reads the running process for the self-test: its memory, the power assertions it
 * holds, its menu items and how a widget renders. Parsing is kept apart from fetching:
 * footprintFrom and assertionTypesFrom work on text handed in, while footprintMB and
 * assertionTypes fetch the live text and pass it to them. perform finds its action through item. A
 * probe that can't get its figure answers with -1, an empty set, null, false or a text.
 */
#include "selftest/SelfTestProbes.h"

#include "menus/StandardMenus.h"
#include "platform/SystemPrograms.h"
#include "services/CommandRunner.h"
#include "ui/Layout.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QWidget>

#include <malloc.h>

namespace {

constexpr double bytesPerMB = 1048576.0;
constexpr int renderHeight = 600;

// The kilobytes of one "Name:   123 kB" line; none when the line is missing.
std::optional<qint64> kilobytes(const QByteArray& status, const QByteArray& name)
{
    for (const QByteArray& line : status.split('\n')) {
        // The colon ends the name, so a longer name with the same start doesn't match. From
        // "RssAnon:   51200 kB" the part after the colon becomes "51200 kB", and its first word
        // gives 51200.
        if (!line.startsWith(name + ':'))
            continue;
        const QList<QByteArray> parts = line.mid(name.size() + 1).simplified().split(' ');
        bool ok = false;
        const qint64 value = parts.value(0).toLongLong(&ok);
        return ok ? std::optional(value) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

namespace SelfTest {

const HeldTypes& allTypes()
{
    static const HeldTypes types{QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("PreventSystemSleep"),
                                 QStringLiteral("PreventUserIdleDisplaySleep")};
    return types;
}

const HeldTypes& systemTypes()
{
    static const HeldTypes types{QStringLiteral("PreventUserIdleSystemSleep"), QStringLiteral("PreventSystemSleep")};
    return types;
}

double footprintFrom(const QByteArray& status)
{
    const std::optional<qint64> anon = kilobytes(status, "RssAnon");
    if (!anon)
        return -1;
    // A status without VmSwap counts as no swap. 51200 kB resident and 1024 kB swapped give 52224
    // * 1024 / 1048576 = 51 MB.
    const qint64 swap = kilobytes(status, "VmSwap").value_or(0);
    return static_cast<double>(*anon + swap) * 1024.0 / bytesPerMB;
}

double footprintMB()
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return footprintFrom(file.readAll());
}

Async<double> settledFootprintMB()
{
    co_await suspendFor(1000);
    // Free heap pages go back to the kernel before the reading, or they would still count as
    // resident.
    malloc_trim(0);
    co_return footprintMB();
}

HeldTypes assertionTypesFrom(const QString& output, qint64 pid)
{
    // The space before the number and the parenthesis after it keep pid 123 from matching 4123 or
    // 1234.
    const QString owner = QStringLiteral("pid ") + QString::number(pid) + QLatin1Char('(');
    HeldTypes held;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.contains(owner) || !line.contains(QStringLiteral("Tavrel app")))
            continue;
        for (const QString& type : allTypes()) {
            if (line.contains(QLatin1Char(' ') + type + QStringLiteral(" named")))
                held.insert(type);
        }
    }
    return held;
}

HeldTypes assertionTypes()
{
    const CommandResult result =
        runCommand(SystemPrograms::pmset(), {QStringLiteral("-g"), QStringLiteral("assertions")});
    return assertionTypesFrom(result.stdoutText, QCoreApplication::applicationPid());
}

QAction* item(QMenu* menu, const QString& title)
{
    if (!menu)
        return nullptr;
    const QString shown = StandardMenus::menuText(title);
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->text() == shown)
            return action;
    }
    return nullptr;
}

bool perform(QMenu* menu, const QString& title)
{
    QAction* found = item(menu, title);
    if (!found)
        return false;
    found->trigger();
    // True means that the item was found, not that its action had an effect.
    return true;
}

Detail renderOnce(QWidget& view)
{
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.setGeometry(0, 0, Layout::windowWidth, renderHeight);
    view.ensurePolished();
    if (QLayout* layout = view.layout())
        layout->activate();
    QSize fitting = view.sizeHint();
    // The hint's height need not suit the hint's width when text wraps, so the height is asked
    // again for that width.
    if (view.hasHeightForWidth())
        fitting.setHeight(view.heightForWidth(fitting.width()));
    // Either side too small is enough to fail: 640×90 fails on its height alone.
    if (fitting.width() < 200 || fitting.height() < 100)
        return QStringLiteral("大きさ ") + QString::number(fitting.width()) + QStringLiteral("×") +
               QString::number(fitting.height());
    view.resize(fitting);
    if (QLayout* layout = view.layout())
        layout->activate();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QStringLiteral("絵にできない");
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::transparent);
    view.render(&image);
    if (image.width() < 1)
        return QStringLiteral("絵が空");
    return std::nullopt;
}

} // namespace SelfTest
