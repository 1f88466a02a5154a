#pragma once

#include <QString>

// A menu item's title that shows "&" literally: menus read a lone "&" as a mnemonic mark.
QString menuTitle(const QString& text);
