// The history file: decoded whole or not at all, its texts, and written back the same (dates lose
// nothing: the file holds whole seconds). What the streamed check of a kept copy takes for a history,
// in pieces of any size, loads as one.
#include "FuzzSupport.h"

#include "model/PresetStore.h"
#include "model/RecordArray.h"
#include "model/RecordArrayCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const auto decoded = decodeRecordArray<HistoryEntry>(bytes);
    const auto accepts = [](const QJsonObject& o) { return HistoryEntry::fromJson(o).has_value(); };
    RecordArrayCheck whole(accepts), pieces(accepts);
    whole.feed(bytes);
    const qsizetype cut = size > 0 ? qsizetype(data[0]) % (bytes.size() + 1) : 0;
    pieces.feed(QByteArrayView(bytes).first(cut));
    pieces.feed(QByteArrayView(bytes).sliced(cut));
    FuzzSupport::require(whole.whole() == pieces.whole(), "the check is the same in pieces");
    FuzzSupport::require(!whole.whole() || decoded.list.has_value(), "what the check takes for a history loads");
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
