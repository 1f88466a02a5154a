#pragma once

#include "model/JsonTextCheck.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>

#include <functional>

// Whether bytes, given in pieces of any size, make one JSON array whose every element is an object
// that `accepts` takes: what the reader of such a file would load whole. Only one element is held
// at a time, so its memory stays small whatever the length.
class RecordArrayCheck {
public:
    // Larger than any record of ours: damage, whatever it holds.
    static constexpr qsizetype elementLimit = 1024 * 1024;

    explicit RecordArrayCheck(std::function<bool(const QJsonObject&)> accepts);

    void feed(QByteArrayView bytes);
    // After the last piece.
    bool whole() const { return !m_failed && m_text.whole(); }
    bool failed() const { return m_failed; }

private:
    void step(char c);
    void endElement();

    std::function<bool(const QJsonObject&)> m_accepts;
    JsonTextCheck m_text;
    QByteArray m_element; // the text of the element read so far
    bool m_failed = false;
};
