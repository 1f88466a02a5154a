#pragma once

#include <QString>

// What fontconfig, the desktop's font configuration, picks for a kind of text.
namespace SystemFonts {

// The family the desktop draws sans-serif text of a language in (an RFC 3066 code such as "ja"),
// as a session in that language would get it; empty when no installed font covers the language.
QString sansFamilyFor(const QString& language);

} // namespace SystemFonts
