#include "services/SampleEncoding.h"

#include <QJsonDocument>

#include <algorithm>

QByteArray SampleEncoding::encode(const QList<Sample>& samples, const QUuid& id)
{
    const qsizetype kept = extends(samples, id) ? m_samples.size() : 0;
    QByteArray text;
    if (kept > 0) {
        text = std::move(m_text);
        text.chop(1); // the closing bracket
    } else {
        text.reserve(64 * samples.size() + 2);
        text += '[';
    }
    for (qsizetype i = kept; i < samples.size(); ++i) {
        if (i > 0)
            text += ',';
        text += QJsonDocument(samples[i].toJson()).toJson(QJsonDocument::Compact);
    }
    text += ']';
    m_id = id;
    if (kept > 0) {
        for (qsizetype i = kept; i < samples.size(); ++i)
            m_samples.append(samples[i]);
    } else {
        m_samples = samples;
        m_samples.detach(); // shared, the recorder's next sample would copy its whole list
    }
    m_text = text;
    return text;
}

bool SampleEncoding::extends(const QList<Sample>& samples, const QUuid& id) const
{
    return id == m_id && !m_samples.isEmpty() && m_samples.size() <= samples.size() &&
           std::equal(m_samples.cbegin(), m_samples.cend(), samples.cbegin());
}
