/*
 * Asks fontconfig for its best sans-serif match for a language and returns that font's family only
 * if the font covers the language, otherwise an empty string.
 */
#include "platform/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace SystemFonts {

namespace {

struct PatternFree {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

const FcChar8* bytes(const QByteArray& text)
{
    return reinterpret_cast<const FcChar8*>(text.constData());
}

// Only the exact language counts: a font listed for the same language in another territory gives a
// different result and is refused.
bool covers(FcPattern* font, const QByteArray& language)
{
    FcLangSet* languages = nullptr;
    return FcPatternGetLangSet(font, FC_LANG, 0, &languages) == FcResultMatch &&
           FcLangSetHasLang(languages, bytes(language)) == FcLangEqual;
}

} // namespace

QString sansFamilyFor(const QString& language)
{
    const QByteArray code = language.toUtf8();
    const Pattern request(FcPatternCreate());
    if (!request || !FcInit())
        return {};
    FcPatternAddString(request.get(), FC_FAMILY, bytes("sans-serif"));
    FcPatternAddString(request.get(), FC_LANG, bytes(code));
    FcConfigSubstitute(nullptr, request.get(), FcMatchPattern);
    FcDefaultSubstitute(request.get());
    FcResult result = FcResultNoMatch;
    // Fontconfig returns its nearest font even when none supports the language, so a match alone
    // proves nothing and covers() must check it.
    const Pattern match(FcFontMatch(nullptr, request.get(), &result));
    FcChar8* family = nullptr;
    if (!match || !covers(match.get(), code) || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch)
        return {};
    // The family text belongs to match, so it is copied into the QString before match is
    // destroyed.
    return QString::fromUtf8(reinterpret_cast<const char*>(family));
}

} // namespace SystemFonts
