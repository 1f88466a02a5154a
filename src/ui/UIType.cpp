#include "ui/UIType.h"

#include "platform/SystemFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace UIType {

QFont desktop()
{
    // Looked up once: every text is Japanese, so the desktop's Japanese face draws all of it, its
    // Latin letters and digits too, as in a Japanese session; the desktop's own font follows for
    // the few symbols that face lacks.
    static const QString japanese = SystemFonts::sansFamilyFor(QStringLiteral("ja"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!japanese.isEmpty())
        font.setFamilies(QStringList{japanese, font.family()});
    // Japanese and Latin need no shaping rules: laying the glyphs out directly loads no shaping
    // tables and costs less for every text.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QFont system(int pixelSize, QFont::Weight weight)
{
    QFont font = desktop();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

int lineHeight(const QFont& font)
{
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return qRound(size * 1.2);
}

QFont monospaced(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies(QStringList{QStringLiteral("DejaVu Sans Mono"), font.family()});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}

// Each role is built once, on first use.
#define UI_FONT(name, size, weight)                                                                                    \
    const QFont& name()                                                                                                \
    {                                                                                                                  \
        static const QFont font = system(size, weight);                                                                \
        return font;                                                                                                   \
    }

UI_FONT(heading, 16, QFont::DemiBold)
UI_FONT(body, 14, QFont::Normal)
UI_FONT(bodyBold, 14, QFont::DemiBold)
UI_FONT(note, 13, QFont::Normal)
UI_FONT(title, 17, QFont::DemiBold)
UI_FONT(clock, 64, QFont::DemiBold)
UI_FONT(clockSmall, 32, QFont::DemiBold)

#undef UI_FONT

} // namespace UIType
