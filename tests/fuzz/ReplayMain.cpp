// Without libFuzzer: every file of the folders (or the files) given runs through the target once.
#include "FuzzSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Gives 1 once the target has run and -1 when the file cannot be opened. A broken property never
// returns here, since it aborts the process.
int replay(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return -1;
    }
    const QByteArray data = file.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        // A path that does not exist also lands here, fails to open and ends the run with 1.
        if (!QFileInfo(path).isDir()) {
            if (replay(path) < 0)
                return 1;
            ++inputs;
            continue;
        }
        QStringList files;
        for (QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next();
        // Folder iteration has no fixed order; sorting makes runs over the same files repeatable.
        files.sort();
        for (const QString& file : files) {
            if (replay(file) < 0)
                return 1;
            ++inputs;
        }
    }
    std::printf("replayed %d inputs\n", inputs);
    // A run without inputs fails, so an empty or wrong folder cannot pass as a success.
    return inputs > 0 ? 0 : 1;
}
