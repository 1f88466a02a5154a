// Run conditions from JSON, and back.
#include "FuzzSupport.h"

#include "model/RunConditions.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    const QJsonDocument document = QJsonDocument::fromJson(FuzzSupport::bytes(data, size));
    // A text that is not JSON, or whose root is an array, gives an empty object here, so fromJson
    // must cope with that too.
    const auto conditions = RunConditions::fromJson(document.object());
    if (!conditions)
        return 0;
    (void)conditions->summary();
    (void)conditions->isEmpty();
    // Both sides are optionals, so a second parse that fails counts as a mismatch.
    FuzzSupport::require(RunConditions::fromJson(conditions->toJson()) == conditions, "conditions round-trip");
    return 0;
}
