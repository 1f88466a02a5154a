// The presets file: decoded whole or not at all, and written back the same.
#include "FuzzSupport.h"

#include "model/PresetStore.h"
#include "model/RecordArray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    const auto decoded = decodeRecordArray<UserPreset>(FuzzSupport::bytes(data, size));
    if (!decoded.list)
        return 0;
    for (const UserPreset& preset : *decoded.list)
        (void)preset.displayName();
    (void)UserPreset::withoutOldStarters(*decoded.list);
    const QByteArray written = PresetStore::encode(*decoded.list);
    FuzzSupport::require(decodeRecordArray<UserPreset>(written).list == decoded.list, "presets read back as written");
    return 0;
}
