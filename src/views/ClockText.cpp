#include "views/ClockText.h"

#include "platform/AppBundle.h"
#include "ui/LiveText.h"
#include "ui/Theme.h"
#include "ui/UIType.h"

#include <QDir>
#include <QEvent>

namespace {

std::function<QDateTime()>& clockSource()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime currentTime()
{
    return clockSource() ? clockSource()() : QDateTime::currentDateTime();
}

// Qt cannot build a localized format from a template; this keeps the template's parts
// (abbreviated month, day, abbreviated weekday, hour and minute) in the locale's date order.
QString localizedFormat(const QLocale& locale)
{
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const bool dayFirst = shortDate.indexOf(QLatin1Char('d')) < shortDate.indexOf(QLatin1Char('M'));
    // The template asks for the 24-hour clock whatever the locale prefers.
    return dayFirst ? QStringLiteral("ddd d MMM HH:mm") : QStringLiteral("ddd, MMM d, HH:mm");
}

} // namespace

ClockText::ClockText(QWidget* parent) : TextLabel(QString(), UIType::note(), Theme::sub(), parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ClockText::tick);
    tick();
}

void ClockText::tick()
{
    const QDateTime now = currentTime();
    const QString text = formatter().text(now);
    keepSize(text);
    setText(text);
    m_timer.start(msecsToNextMinute(now));
}

// A label of fixed size asks for no layout when its text changes: a new minute of the same shape,
// every digit counted as the widest, repaints the clock rather than laying the window out again.
void ClockText::keepSize(const QString& text)
{
    const QString shape = LiveText::shape(text, LiveText::widestDigit(fontMetrics()));
    if (shape == m_shape)
        return;
    m_shape = shape;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setText(shape);
    setFixedSize(sizeHint());
}

void ClockText::changeEvent(QEvent* event)
{
    TextLabel::changeEvent(event);
    if (event->type() != QEvent::FontChange || m_shape.isEmpty())
        return;
    const QString shown = text();
    m_shape.clear();
    keepSize(shown);
    setText(shown);
}

int ClockText::msecsToNextMinute(const QDateTime& now)
{
    const QTime time = now.time();
    return 60000 - (time.second() * 1000 + time.msec());
}

QString ClockText::preferredLocalization()
{
    const QString resources = AppBundle::resourcesPath();
    for (const QString& ui : QLocale::system().uiLanguages()) {
        const QString lang = ui.section(QLatin1Char('-'), 0, 0).toLower();
        if (QDir(resources + QLatin1Char('/') + lang + QStringLiteral(".lproj")).exists())
            return ui;
    }
    return QStringLiteral("ja");
}

ClockText::Formatter ClockText::makeFormatter(const QString& localization)
{
    const QLocale locale(localization);
    if (localization.startsWith(QStringLiteral("ja")))
        return {QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("M月d日（ddd） H:mm")};
    return {locale, localizedFormat(locale)};
}

const ClockText::Formatter& ClockText::formatter()
{
    static const Formatter shared = makeFormatter(preferredLocalization());
    return shared;
}

void ClockText::setClockForTesting(std::function<QDateTime()> clock)
{
    clockSource() = std::move(clock);
}
