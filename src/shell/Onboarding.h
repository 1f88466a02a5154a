#pragma once

#include "platform/UserDefaults.h"

#include <QString>

class LoginItem;
class Notifier;

// Whether the permissions sheet is due: once per installed version at one location, and only while
// a permission needs the user.
namespace Onboarding {

// The user-defaults key of the last dismissal's stamp.
inline const QString dismissedKey = QString::fromLatin1(UserDefaults::Key::onboardingDismissedFor);

// The version, "|" and the application folder's path: a new version or another copy has a new one.
QString stamp();
bool dismissedHere();
// Notifications not asked yet, or a login item waiting for approval. Refused or unknown
// notifications do not count.
bool needsAttention(const Notifier& notifier, const LoginItem& login);
// Stores the stamp; in snapshot mode nothing is stored.
void markDismissed();

} // namespace Onboarding
