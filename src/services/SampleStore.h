#pragma once

#include "services/Sample.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

// One JSON file of samples per run in the "samples" folder of the configuration folder, named by
// the run's id. Keeps no state; any thread. Failures are logged, never thrown.
namespace SampleStore {

QString dir(); // ends with "/"
QString file(const QUuid& id);

void save(const QList<Sample>& samples, const QUuid& id);
// Saves a list already encoded as encode() does.
void saveEncoded(const QByteArray& data, const QUuid& id);
// Empty when there is no file, it cannot be read, or any of its samples does not decode.
QList<Sample> load(const QUuid& id);
bool exists(const QUuid& id);
// The runs that have a file, from one reading of the folder.
QSet<QUuid> ids();
// Removes the file of every run not in keep; files not named by a run id stay.
void prune(const QSet<QUuid>& keep);

// The file's content: one compact JSON array.
QByteArray encode(const QList<Sample>& samples);
struct Decoded {
    std::optional<QList<Sample>> samples;
    QString error; // why it failed
};
Decoded decode(const QByteArray& data);

} // namespace SampleStore
