/*
 * Makes random push topics and checks the form of a given one. newTopic draws its characters
 * through uniformBelow, and its 19-character result passes isValidTopic.
 */
#include "model/PushTopic.h"

#include <QRandomGenerator>

#include <cstdint>

namespace {

// Rejection sampling keeps every character equally likely.
quint32 uniformBelow(quint32 n)
{
    // The largest multiple of n that fits; n must not be 0. For the 57 characters here it is
    // 4294967271, and the 24 values from there up are drawn again.
    const quint32 limit = UINT32_MAX - (UINT32_MAX % n);
    for (;;) {
        const quint32 v = QRandomGenerator::system()->generate();
        if (v < limit)
            return v % n;
    }
}

} // namespace

namespace PushTopic {

QString newTopic()
{
    // Leaves out l, I, O, 0 and 1, which are easily misread.
    static const QString alphabet = QStringLiteral("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString topic = QStringLiteral("tr-");
    for (int i = 0; i < 16; ++i)
        topic += alphabet[uniformBelow(static_cast<quint32>(alphabet.size()))];
    return topic;
}

bool isValidTopic(const QString& topic)
{
    if (topic.isEmpty() || topic.size() > 64)
        return false;
    for (QChar c : topic) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace PushTopic
