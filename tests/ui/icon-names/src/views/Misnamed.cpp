// A source that hands the icon view a name the icon font does not have.
#include "ui/MIcon.h"

QWidget* misnamed()
{
    return new MIcon(QStringLiteral("chek_circle"), 16, true);
}
