#include "services/SampleEncoding.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// A number as the compact JSON writer gives it: whole numbers up to 2^53 as integers, others in
// their shortest form, and what is not finite as null.
void appendNumber(QByteArray& text, double value)
{
    constexpr double exactWhole = 9007199254740992.0; // 2^53
    if (!std::isfinite(value))
        text += "null";
    else if (std::trunc(value) == value && std::fabs(value) <= exactWhole)
        text += QByteArray::number(qint64(value));
    else
        text += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

void appendField(QByteArray& text, const char* key, const std::optional<double>& value)
{
    if (!value)
        return;
    text += key;
    appendNumber(text, *value);
    text += ',';
}

// Sample::toJson's object written straight, its keys in the sorted order the JSON writer uses;
// "t" is always there and comes last.
void appendSample(QByteArray& text, const Sample& sample)
{
    text += '{';
    appendField(text, "\"bat\":", sample.bat);
    appendField(text, "\"chip\":", sample.chip);
    text += sample.closed ? "\"closed\":true," : "\"closed\":false,";
    appendField(text, "\"cpu\":", sample.cpu);
    if (sample.pct) {
        text += "\"pct\":";
        text += QByteArray::number(*sample.pct);
        text += ',';
    }
    appendField(text, "\"ssd\":", sample.ssd);
    text += "\"t\":";
    appendNumber(text, Sample::storedSeconds(sample.t));
    text += '}';
}

} // namespace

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
        appendSample(text, samples[i]);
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
