#include "platform/SystemPrograms.h"

#include "platform/AppBundle.h"

namespace SystemPrograms {

QString pmset()
{
    return AppBundle::executablesPath() + QStringLiteral("/pmset");
}

QString ioreg()
{
    return AppBundle::executablesPath() + QStringLiteral("/ioreg");
}

QString coverstaySource()
{
    return AppBundle::executablesPath() + QStringLiteral("/coverstay");
}

} // namespace SystemPrograms
