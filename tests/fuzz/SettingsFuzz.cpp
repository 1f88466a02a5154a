// The settings files: "config" is the input up to its first NUL byte, "app-config" the rest. What
// loads is a usable record, and what a save writes loads back as the same record.
#include "FuzzSupport.h"

#include "model/ConfigFiles.h"
#include "model/ConfigStore.h"
#include "model/Paths.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QByteArray config = split < 0 ? input : input.left(split);
    const QByteArray appConfig = split < 0 ? QByteArray() : input.mid(split + 1);
    (void)ConfigStore::parse(QString::fromUtf8(input));
    ConfigFiles::writeAtomically(Paths::configFile(), config);
    if (split < 0)
        QFile::remove(Paths::appConfigFile());
    else
        ConfigFiles::writeAtomically(Paths::appConfigFile(), appConfig);

    const Settings loaded = ConfigStore::load();
    ConfigFiles::writeAtomically(Paths::configFile(), ConfigStore::configText(loaded).toUtf8());
    ConfigFiles::writeAtomically(Paths::appConfigFile(), ConfigStore::appConfigText(loaded).toUtf8());
    FuzzSupport::require(ConfigStore::load() == loaded, "saved settings load back the same");
    return 0;
}
