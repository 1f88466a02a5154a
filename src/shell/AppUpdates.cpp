#include "shell/AppUpdates.h"

#include "model/AppInfo.h"
#include "model/L.h"
#include "update/UpdateChecker.h"

AppUpdates& AppUpdates::shared()
{
    static AppUpdates* updates = new AppUpdates();
    return *updates;
}

AppUpdates::AppUpdates()
    : m_prompt({UpdateServices::withSystemDefaults(
                    {{}, {}, UpdateTexts([](const QString& key) { return L(key); }), {}, {}, std::nullopt}),
                {},
                {},
                {}})
{
    QObject::connect(&UpdateChecker::shared(), &UpdateChecker::offerFound, &UpdateChecker::shared(),
                     [this](const QString& version, const QUrl& url) {
                         m_prompt.offer(AppInfo::name(), AppInfo::version(), version, url);
                     });
}
