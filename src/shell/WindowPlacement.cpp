#include "shell/WindowPlacement.h"

#include "model/Snapshot.h"
#include "model/TestHooks.h"
#include "platform/UserDefaults.h"
#include "ui/OnWayland.h"
#include "ui/ScreenRoom.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMap>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using Positions = QMap<QString, QString>;

// Farther out than any screen: such a number is no position, and would not fit in an int.
constexpr double farthest = 1e7;

QString frameText(const QRect& r)
{
    return QString::number(r.x()) + QLatin1Char(',') + QString::number(r.y()) + QLatin1Char(',') +
           QString::number(r.width()) + QLatin1Char('x') + QString::number(r.height());
}

// The stored dictionary; absent, or holding anything but strings, reads as empty.
Positions readPositions(QSettings& settings, const QString& key)
{
    if (settings.contains(key))
        return {};
    settings.beginGroup(key);
    Positions positions;
    bool allStrings = settings.childGroups().isEmpty();
    for (const QString& layout : settings.childKeys()) {
        const QVariant value = settings.value(layout);
        allStrings = allStrings && value.typeId() == QMetaType::QString;
        positions.insert(layout, value.toString());
    }
    settings.endGroup();
    return allStrings ? positions : Positions();
}

// The dictionary is always written whole, so a damaged one is replaced.
void writePositions(QSettings& settings, const QString& key, const Positions& positions)
{
    settings.remove(key);
    settings.beginGroup(key);
    for (auto it = positions.cbegin(); it != positions.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.endGroup();
}

std::optional<QPoint> parsePosition(const QString& text)
{
    QList<double> numbers;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double n = piece.trimmed().toDouble(&ok);
        if (ok)
            numbers << n;
    }
    if (numbers.size() != 2)
        return std::nullopt;
    for (const double n : numbers) {
        if (!std::isfinite(n) || std::abs(n) > farthest)
            return std::nullopt;
    }
    return QPoint(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]));
}

qint64 area(const QRect& r)
{
    return r.isEmpty() ? 0 : static_cast<qint64>(r.width()) * r.height();
}

// The origin that puts `f` inside `vf`; the left and the top edge win when it does not fit.
QPoint clampedOrigin(const QRect& f, const QRect& vf)
{
    int x = f.x();
    int y = f.y();
    if (f.x() + f.width() > vf.x() + vf.width())
        x = vf.x() + vf.width() - f.width();
    if (x < vf.x())
        x = vf.x();
    if (f.y() + f.height() > vf.y() + vf.height())
        y = vf.y() + vf.height() - f.height();
    if (y < vf.y())
        y = vf.y();
    return {x, y};
}

} // namespace

WindowPlacement::WindowPlacement(QWidget* window, const QString& legacyAutosaveName, ScreenList screens)
    : m_window(window), m_legacyAutosaveName(legacyAutosaveName),
      m_defaultsKey(QString::fromLatin1(UserDefaults::Key::windowPositions)),
      m_screens(screens ? std::move(screens) : ScreenList(&WindowPlacement::applicationScreens))
{
}

QList<PlacementScreen> WindowPlacement::applicationScreens()
{
    QList<QScreen*> screens = QGuiApplication::screens();
    // The primary screen leads, as the screen the other ones are arranged around.
    if (QScreen* primary = QGuiApplication::primaryScreen(); primary && screens.removeOne(primary))
        screens.prepend(primary);
    QList<PlacementScreen> list;
    for (const QScreen* s : screens)
        list << PlacementScreen{s->geometry(), ScreenRoom::of(*s)};
    return list;
}

QString WindowPlacement::layoutKey(const QList<PlacementScreen>& screens)
{
    QStringList texts;
    for (const PlacementScreen& s : screens)
        texts << frameText(s.frame);
    texts.sort();
    return texts.join(QLatin1Char('|'));
}

QString WindowPlacement::layoutKey() const
{
    return layoutKey(m_screens());
}

QRect WindowPlacement::frame() const
{
    return m_window ? m_window->frameGeometry() : QRect();
}

bool WindowPlacement::isOnScreen(const QRect& frame) const
{
    const QRect titleBar(frame.x(), frame.y(), frame.width(), titleBarHeight);
    const QList<PlacementScreen> screens = m_screens();
    return std::any_of(screens.cbegin(), screens.cend(),
                       [&titleBar](const PlacementScreen& s) { return titleBar.intersects(s.visibleFrame); });
}

bool WindowPlacement::applySaved(const QString& layout)
{
    if (!m_window || layout.isEmpty())
        return false;
    const std::unique_ptr<QSettings> settings = UserDefaults::open();
    const Positions positions = readPositions(*settings, m_defaultsKey);
    const auto entry = positions.constFind(layout);
    if (entry == positions.cend())
        return false;
    const std::optional<QPoint> topLeft = parsePosition(entry.value());
    if (!topLeft || !isOnScreen(QRect(*topLeft, frame().size())))
        return false;
    m_window->move(*topLeft);
    return true;
}

void WindowPlacement::restore()
{
    m_currentLayout = layoutKey();
    if (applySaved(m_currentLayout)) {
        keepOnScreen();
        return;
    }
    if (takeOverLegacy())
        return;
    fitAndCentre();
}

// The frame an earlier version kept under the autosave name is used once, then lives under the
// layout key. Only its position counts: the window's size follows its content.
bool WindowPlacement::takeOverLegacy()
{
    const std::optional<QRect> legacy = UserDefaults::frame(m_legacyAutosaveName);
    if (!m_window || !legacy)
        return false;
    const QRect candidate(legacy->topLeft(), frame().size());
    if (!isOnScreen(candidate))
        return false;
    m_window->move(candidate.topLeft());
    keepOnScreen();
    save();
    return true;
}

void WindowPlacement::fitAndCentre()
{
    if (!m_window)
        return;
    if (QLayout* layout = m_window->layout())
        layout->activate();
    const QSize fitting = m_window->sizeHint();
    if (fitting.width() > 0 && fitting.height() > 0)
        m_window->resize(fitting);
    const QList<PlacementScreen> screens = m_screens();
    if (screens.isEmpty())
        return;
    const QRect vf = screens.first().visibleFrame;
    QRect centred = frame();
    centred.moveCenter(vf.center());
    // A window larger than the screen keeps its left edge and title bar within reach.
    m_window->move(std::max(centred.x(), vf.x()), std::max(centred.y(), vf.y()));
}

void WindowPlacement::screensChanged()
{
    const QString layout = layoutKey();
    if (layout == m_currentLayout)
        return;
    m_currentLayout = layout;
    applySaved(layout);
    keepOnScreen();
}

// Ties keep the earlier screen.
const PlacementScreen* WindowPlacement::bestScreen(const QList<PlacementScreen>& screens) const
{
    const QRect f = frame();
    const PlacementScreen* best = &screens.first();
    qint64 bestArea = area(best->visibleFrame.intersected(f));
    for (const PlacementScreen& s : screens) {
        const qint64 a = area(s.visibleFrame.intersected(f));
        if (a > bestArea) {
            best = &s;
            bestArea = a;
        }
    }
    return best;
}

QRect WindowPlacement::visibleFrame() const
{
    const QList<PlacementScreen> screens = m_screens();
    return screens.isEmpty() ? QRect() : bestScreen(screens)->visibleFrame;
}

void WindowPlacement::keepOnScreen()
{
    if (!m_window)
        return;
    const QList<PlacementScreen> screens = m_screens();
    if (screens.isEmpty())
        return;
    const QRect f = frame();
    const QPoint origin = clampedOrigin(f, bestScreen(screens)->visibleFrame);
    if (origin == f.topLeft())
        return;
    m_window->move(origin);
    save();
}

// On Wayland the window never learns where it lies: what it would store is no position, and the one
// kept for an X11 session with the same screens stays.
void WindowPlacement::save()
{
    if (!m_window || Snapshot::isRequested() || SelfTest::isRequested() || onWayland())
        return;
    if (m_currentLayout.isEmpty() || layoutKey() != m_currentLayout)
        return;
    const std::unique_ptr<QSettings> settings = UserDefaults::open();
    Positions positions = readPositions(*settings, m_defaultsKey);
    const QPoint topLeft = frame().topLeft();
    positions.insert(m_currentLayout, QString::number(topLeft.x()) + QLatin1Char(',') + QString::number(topLeft.y()));
    writePositions(*settings, m_defaultsKey, positions);
}
