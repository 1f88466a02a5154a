#pragma once

#include <QString>

// The one rule for push topics: whoever knows a topic receives its messages, so ours are long and random.
namespace PushTopic {

QString newTopic();                      // "tr-" and 16 random characters
bool isValidTopic(const QString& topic); // 1 to 64 of A-Z a-z 0-9 - _

} // namespace PushTopic
