#include "updatewindow/UpdateServices.h"

#include <QCoreApplication>
#include <QEvent>

UpdateServices UpdateServices::withSystemDefaults(UpdateServices s)
{
    if (!s.installer) {
        UpdateInstaller::Services installer;
        installer.network = s.network;
        installer.texts = s.texts;
        s.installer = std::make_shared<UpdateInstaller>(std::move(installer));
    }
    if (!s.opener)
        s.opener = [](const QUrl& url) { UpdateUrls::open(url); };
    // The application's delegate answers a quit request (it may wait for a run to shut down first).
    if (!s.terminate)
        s.terminate = [] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); };
    return s;
}
