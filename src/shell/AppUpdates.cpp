/*
 * Joins the shared update checker to the update prompt: the first call to shared() builds the
 * prompt, sets the checker's page opener and connects its offers, so an offer emitted before that
 * call does not reach the prompt.
 */
#include "shell/AppUpdates.h"

#include "menus/StandardMenus.h"
#include "model/AppInfo.h"
#include "model/L.h"
#include "update/UpdateChecker.h"

AppUpdates& AppUpdates::shared()
{
    // Never deleted, so the this captured by the constructor's connection stays valid until the
    // process ends.
    static AppUpdates* updates = new AppUpdates();
    return *updates;
}

UpdateUrls::Opener AppUpdates::pageOpener()
{
    return [](const QUrl& url) { StandardMenus::openInBrowser(url); };
}

AppUpdates::AppUpdates()
    : m_prompt({UpdateServices::withSystemDefaults(
                    {{}, {}, UpdateTexts([](const QString& key) { return L(key); }), pageOpener(), {}, std::nullopt}),
                {},
                {},
                {}})
{
    UpdateChecker::shared().setUrlOpener(pageOpener());
    QObject::connect(&UpdateChecker::shared(), &UpdateChecker::offerFound, &UpdateChecker::shared(),
                     [this](const QString& version, const QUrl& url) {
                         m_prompt.offer(AppInfo::name(), AppInfo::version(), version, url);
                     });
}
