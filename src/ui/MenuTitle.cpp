/*
 * Doubles each ampersand in a copy of the text: "A & B" becomes "A && B".
 */
#include "ui/MenuTitle.h"

QString menuTitle(const QString& text)
{
    QString title = text;
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
