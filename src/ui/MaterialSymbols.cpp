/*
 * Turns icon names into drawable glyphs of an icon font. glyph() looks the name up in a fixed
 * table, font() builds the QFont that draws the result, and templatePixmap() joins the two into a
 * black image on a transparent ground, which templateImage() wraps as a mask icon. registerFont()
 * has to run before these unless the family is already installed: until isAvailable() finds it,
 * font() and both image functions return nothing, while glyph() works without it.
 */
#include "ui/MaterialSymbols.h"

#include "platform/AppBundle.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Name and code point of every icon the application uses; the font that ships assigns these.
constexpr std::pair<const char*, char32_t> table[] = {
    {"add", 0xE145},
    {"add_circle", 0xE990},
    {"apps", 0xE5C3},
    {"arrow_downward", 0xE5DB},
    {"arrow_upward", 0xE5D8},
    {"battery_3_bar", 0xF09E},
    {"battery_alert", 0xE19C},
    {"battery_charging_full", 0xE1A3},
    {"battery_full", 0xE1A5},
    {"bedtime", 0xF159},
    {"cancel", 0xE888},
    {"check", 0xE668},
    {"check_circle", 0xF0BE},
    {"close", 0xE5CD},
    {"cloud_upload", 0xE2C3},
    {"co_present", 0xEAF0},
    {"coffee", 0xEFEF},
    {"content_copy", 0xE14D},
    {"delete", 0xE92E},
    {"desktop_windows", 0xE30C},
    {"device_thermostat", 0xE1FF},
    {"download", 0xF090},
    {"drag_indicator", 0xE945},
    {"edit", 0xF097},
    {"fingerprint", 0xE90D},
    {"hard_drive", 0xF80E},
    {"history", 0xE8B3},
    {"hourglass_empty", 0xE88B},
    {"info", 0xE88E},
    {"keyboard_arrow_down", 0xE313},
    {"keyboard_double_arrow_down", 0xEAD0},
    {"keyboard_double_arrow_right", 0xEAC9},
    {"laptop_mac", 0xE320},
    {"login", 0xEA77},
    {"monitor", 0xEF5B},
    {"more_time", 0xEA5D},
    {"movie", 0xE404},
    {"music_note", 0xE405},
    {"network_check", 0xE640},
    {"notifications", 0xE7F5},
    {"notifications_off", 0xE7F6},
    {"pause", 0xE034},
    {"pause_circle", 0xE1A2},
    {"play_arrow", 0xE037},
    {"power", 0xE63C},
    {"power_off", 0xE646},
    {"radio_button_checked", 0xE837},
    {"radio_button_unchecked", 0xE836},
    {"refresh", 0xE5D5},
    {"remove", 0xE15B},
    {"replay", 0xE042},
    {"schedule", 0xEFD6},
    {"school", 0xE80C},
    {"settings", 0xE8B8},
    {"show_chart", 0xE6E1},
    {"speed", 0xE9E4},
    {"star", 0xF09A},
    {"stop", 0xE047},
    {"stop_circle", 0xEF71},
    {"terminal", 0xEB8E},
    {"timer", 0xE425},
    {"tune", 0xE429},
    {"videocam", 0xE04B},
    {"warning", 0xF083},
};

// Compares the whole family name, case included, with the system's fonts and those added by this
// process.
bool hasFamily(const QString& name)
{
    return QFontDatabase::families().contains(name);
}

void addFontFile(const QString& relativePath)
{
    const QString path = AppBundle::resourcesPath() + QLatin1Char('/') + relativePath;
    if (!QFile::exists(path))
        return;
    // A refusal leaves the font missing, which every caller already handles.
    QFontDatabase::addApplicationFont(path);
}

// Surrogates (0xD800 to 0xDFFF) and values past 0x10FFFF are no characters, so they must not reach
// the UTF-32 conversion in glyph().
bool isScalar(char32_t code)
{
    return code < 0x110000 && (code < 0xD800 || code > 0xDFFF);
}

} // namespace

namespace MaterialSymbols {

const QHash<QString, char32_t>& codepoints()
{
    // Built once, at the first call, and never changed afterwards, so the returned reference and
    // iterators into the map stay valid.
    static const QHash<QString, char32_t> map = [] {
        QHash<QString, char32_t> result;
        for (const auto& [name, code] : table)
            result.insert(QString::fromLatin1(name), code);
        return result;
    }();
    return map;
}

void registerFont()
{
    if (isAvailable())
        return;
    addFontFile(fontFile);
    if (!hasFamily(filledFamily))
        addFontFile(filledFontFile);
}

bool isAvailable()
{
    return hasFamily(family);
}

// A size of 16 gives an optical size of 20 and a size of 60 gives 48. font() reads only the fill
// value back from here; weight and pixel size go straight into the QFont.
QMap<quint32, double> variations(qreal size, bool fill, double weight)
{
    return {
        {fillAxis, fill ? 1.0 : 0.0},
        {weightAxis, weight},
        {opticalSizeAxis, std::clamp<double>(size, 20, 48)},
    };
}

std::optional<QFont> font(qreal size, bool fill, double weight)
{
    if (!isAvailable())
        return std::nullopt;
    // The FILL value picks the instance; a fill the fonts cannot give falls back to the outlined one.
    const bool filled = variations(size, fill, weight).value(fillAxis) == 1.0 && hasFamily(filledFamily);
    QFont result(filled ? filledFamily : family);
    // QFont takes only pixel sizes above zero, so 0.3, which rounds to 0, becomes 1; 15.5 becomes
    // 16.
    result.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    result.setWeight(static_cast<QFont::Weight>(std::clamp(static_cast<int>(weight), 1, 1000)));
    // Without this Qt could take a glyph the icon font lacks from some other font.
    result.setStyleStrategy(QFont::NoFontMerging);
    return result;
}

QString glyph(const QString& name)
{
    const auto it = codepoints().constFind(name);
    // An unknown name comes back as it was given, so the caller always has text to draw.
    if (it == codepoints().cend() || !isScalar(*it))
        return name;
    const char32_t code = *it;
    return QString::fromUcs4(&code, 1);
}

std::optional<QPixmap> templatePixmap(const QString& name, qreal size)
{
    const std::optional<QFont> iconFont = font(size, false, 400);
    if (!iconFont)
        return std::nullopt;
    const QString text = glyph(name);
    const QRectF measured =
        QFontMetricsF(*iconFont).boundingRect(QRectF(0, 0, 100, 100), Qt::AlignLeft | Qt::AlignTop, text);
    // Rounded up so that no edge is cut: a width of 16.4 needs 17 pixels.
    const QSize imageSize(static_cast<int>(std::ceil(measured.width())),
                          static_cast<int>(std::ceil(measured.height())));
    // Text that measures nothing would give a null pixmap, which no painter can draw on.
    if (imageSize.isEmpty())
        return std::nullopt;

    // Drawn at twice the size so that it stays sharp on scaled screens.
    constexpr qreal scale = 2;
    QPixmap pixmap(imageSize * scale);
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(*iconFont);
    painter.setPen(Qt::black);
    // Shares the space gained by rounding up between both sides: 16.4 in 17 starts at 0.3. These
    // are logical units, which the pixel ratio set above doubles.
    const QPointF origin((imageSize.width() - measured.width()) / 2, (imageSize.height() - measured.height()) / 2);
    painter.drawText(QRectF(origin, measured.size()), Qt::AlignLeft | Qt::AlignTop, text);
    // The return hands the pixmap over before the local painter is destroyed, so painting has to
    // end first.
    painter.end();

    return pixmap;
}

std::optional<QIcon> templateImage(const QString& name, qreal size)
{
    const std::optional<QPixmap> pixmap = templatePixmap(name, size);
    if (!pixmap)
        return std::nullopt;
    QIcon icon(*pixmap);
    icon.setIsMask(true);
    return icon;
}

} // namespace MaterialSymbols
