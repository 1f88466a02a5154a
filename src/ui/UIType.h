#pragma once

#include <QFont>
#include <QStringList>

// The font roles: the desktop's font for Japanese text at fixed pixel sizes and weights.
namespace UIType {

const QFont& heading();    // 16 semibold
const QFont& body();       // 14 regular
const QFont& bodyBold();   // 14 semibold
const QFont& note();       // 13 regular
const QFont& title();      // 17 semibold
const QFont& clock();      // 64 semibold
const QFont& clockSmall(); // 32 semibold

// The height of one line of text in a font: 1.2 times its size (17 for the body's 14), whatever the
// line box of the font that draws the glyphs (a Japanese font's is a good deal taller).
int lineHeight(const QFont& font);

// The desktop's font for Japanese text at its own size: the application's font, which the roles
// and every other text build on.
QFont desktop();
// The families every text is drawn in, first to last: the application's own cut of the Japanese
// faces where fontsFolder holds one cut from `japanese` (registered on first use), then `japanese`,
// which draws what the cut lacks, then the desktop's family.
QStringList families(const QString& fontsFolder, const QString& japanese, const QString& desktopFamily);
// Whether the cut, a Regular and a Bold face, can stand in for a family whose faces have these
// weights: with a face of any other weight, some requested weights would find a face the cut lacks.
bool cutCoversWeights(const QList<int>& weights);
// The family of the application's cut of the desktop's Japanese faces.
inline const QString subsetFamily = QStringLiteral("Tavrel UI JP");
// The desktop's font at a pixel size and weight, for the few texts outside the roles.
QFont system(int pixelSize, QFont::Weight weight = QFont::Normal);
// A monospaced font at a pixel size, for commands and codes. DejaVu Sans Mono (always installed)
// comes first: the desktop's fixed font may be one that fontconfig does not mark as monospaced.
QFont monospaced(int pixelSize);

} // namespace UIType
