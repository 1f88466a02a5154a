#pragma once

class Notifier;

// The desktop's settings that the screens open; each says in a box when nothing could be opened.
namespace OutsideSettings {

void openNotifications(Notifier& notifier);
void openLoginItems();

} // namespace OutsideSettings
