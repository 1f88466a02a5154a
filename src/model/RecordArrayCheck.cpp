#include "model/RecordArrayCheck.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

RecordArrayCheck::RecordArrayCheck(std::function<bool(const QJsonObject&)> accepts) : m_accepts(std::move(accepts)) {}

void RecordArrayCheck::feed(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (m_failed)
            return;
        step(c);
    }
}

void RecordArrayCheck::step(char c)
{
    const qsizetype depth = m_text.depth();
    const bool inString = m_text.inString();
    m_text.feed(QByteArrayView(&c, 1));
    if (m_text.failed()) {
        m_failed = true;
        return;
    }
    // At the top only white space and the array's own bracket.
    if (depth == 0) {
        m_failed = c != '[' && !isSpace(c);
        return;
    }
    if (depth == 1 && !inString && (c == ',' || c == ']'))
        return endElement();
    // White space between elements is no part of one.
    if (m_element.isEmpty() && isSpace(c))
        return;
    if (m_element.size() >= elementLimit) {
        m_failed = true;
        return;
    }
    m_element.append(c);
}

void RecordArrayCheck::endElement()
{
    // "[]" has no element; the text check has already refused "[," and "[1,]".
    if (m_element.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_element, &error);
    m_failed = error.error != QJsonParseError::NoError || !document.isObject() || !m_accepts(document.object());
    m_element.clear();
}
