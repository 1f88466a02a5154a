/*
 * Scans the raw bytes for control characters inside strings, then has Qt parse the text and
 * accepts only an object at the top level.
 */
#include "update/FeedJson.h"

#include <QJsonDocument>

namespace {

bool rawControlInString(const QByteArray& body)
{
    bool inString = false;
    bool escaped = false;
    for (const char c : body) {
        // Unsigned, because UTF-8 bytes from 0x80 up would be negative in a signed char and pass
        // for control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (!inString) {
            inString = c == '"';
            continue;
        }
        if (byte < 0x20)
            return true;
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = true;
        else if (c == '"')
            inString = false;
    }
    return false;
}

} // namespace

namespace FeedJson {

std::optional<QJsonObject> object(const QByteArray& body)
{
    if (rawControlInString(body))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace FeedJson
