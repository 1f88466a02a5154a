// The history file: decoded whole or not at all, its texts, and written back the same (dates lose
// nothing: the file holds whole seconds).
#include "FuzzSupport.h"

#include "model/PresetStore.h"
#include "model/RecordArray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    const auto decoded = decodeRecordArray<HistoryEntry>(FuzzSupport::bytes(data, size));
    if (!decoded.list)
        return 0;
    for (const HistoryEntry& entry : *decoded.list) {
        (void)entry.resultText();
        (void)entry.closedText();
        (void)entry.spec.summary();
    }
    const QByteArray written = PresetStore::encode(*decoded.list);
    const auto again = decodeRecordArray<HistoryEntry>(written);
    FuzzSupport::require(again.list.has_value(), "written history reads back");
    FuzzSupport::require(PresetStore::encode(*again.list) == written, "history writes the same twice");
    return 0;
}
