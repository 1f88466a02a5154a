#pragma once

#include <QString>

// The text without the blanks at both ends: spaces of every width (the ideographic space
// included) and tabs, never line breaks.
QString trimBlanks(const QString& text);
