#pragma once

#include "services/Sample.h"

#include <QByteArray>
#include <QList>
#include <QUuid>

// The text of a run's samples file, made for each save from what the save before already encoded:
// between saves a run's list gains samples at its end, so most saves encode one sample, not the
// whole list; a list that changed otherwise (thinned at the cap, another run) is encoded whole.
// Each sample is written straight, without the JSON classes; the text is always what
// SampleStore::encode gives for the same list. One thread at a time.
class SampleEncoding {
public:
    QByteArray encode(const QList<Sample>& samples, const QUuid& id);

private:
    bool extends(const QList<Sample>& samples, const QUuid& id) const;

    QUuid m_id;
    QList<Sample> m_samples; // what m_text holds, a copy of its own
    QByteArray m_text;       // "[...]"
};
