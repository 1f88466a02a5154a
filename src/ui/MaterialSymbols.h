#pragma once

#include <QFont>
#include <QHash>
#include <QIcon>
#include <QMap>
#include <QPixmap>
#include <QString>

#include <optional>

// The icon font. Icons are named by their snake-case names; a name outside the table is drawn as
// its own text, which the font's ligatures may still turn into the icon.
//
// Qt 6.4 cannot set font variation axes, so the build ships the variable font (its default is the
// outlined, regular instance) and, beside it, a static FILL=1 instance under a family of its own.
namespace MaterialSymbols {

inline const QString family = QStringLiteral("Material Symbols Outlined");
inline const QString filledFamily = QStringLiteral("Material Symbols Outlined Filled");

// Resource files inside the application folder's resources.
inline const QString fontFile = QStringLiteral("Fonts/MaterialSymbolsOutlined.ttf");
inline const QString filledFontFile = QStringLiteral("Fonts/MaterialSymbolsOutlinedFilled.ttf");

// Axis tags as the 32-bit numbers of their four letters.
inline constexpr quint32 fillAxis = 0x46494C4C;        // FILL
inline constexpr quint32 weightAxis = 0x77676874;      // wght
inline constexpr quint32 opticalSizeAxis = 0x6F70737A; // opsz

const QHash<QString, char32_t>& codepoints();

// Makes the font available to this process only; nothing when a font of that family is there
// already or the application folder has no font file.
void registerFont();
bool isAvailable();

// The variation values an icon asks for: FILL 0 or 1, wght unchanged, opsz the size within 20...48.
QMap<quint32, double> variations(qreal size, bool fill, double weight);
// The icon font at a size (pixels) for these variations; nothing when the font is missing.
std::optional<QFont> font(qreal size, bool fill = false, double weight = 400);

QString glyph(const QString& name);

// A mask icon of the glyph for the status item and menus, which colour it themselves.
std::optional<QIcon> templateImage(const QString& name, qreal size = 16);
// The same glyph as a black pixmap at twice the size, for callers that colour it before making an icon.
std::optional<QPixmap> templatePixmap(const QString& name, qreal size = 16);

} // namespace MaterialSymbols
