#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <optional>

// The object of a feed file, read as JSON strictly: a text with an unescaped control character
// inside a string is no JSON, though the platform's reader would take it.
namespace FeedJson {

std::optional<QJsonObject> object(const QByteArray& body);

} // namespace FeedJson
