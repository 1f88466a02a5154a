// A sample file: decoded whole or not at all, and written back readable.
#include "FuzzSupport.h"

#include "services/SampleStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    const SampleStore::Decoded decoded = SampleStore::decode(FuzzSupport::bytes(data, size));
    if (!decoded.samples)
        return 0;
    const QByteArray written = SampleStore::encode(*decoded.samples);
    const SampleStore::Decoded again = SampleStore::decode(written);
    FuzzSupport::require(again.samples && again.samples->size() == decoded.samples->size(),
                         "written samples read back");
    return 0;
}
