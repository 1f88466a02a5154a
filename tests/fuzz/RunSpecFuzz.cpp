// A run spec from JSON: its texts, its range check, and the way back.
#include "FuzzSupport.h"

#include "model/RunSpec.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    const QJsonDocument document = QJsonDocument::fromJson(FuzzSupport::bytes(data, size));
    // Input that is not a JSON object arrives as an empty object, and a rejected spec ends the run
    // quietly.
    const auto spec = RunSpec::fromJson(document.object());
    if (!spec)
        return 0;
    (void)spec->timeLabel();
    (void)spec->summary();
    (void)spec->display();
    (void)spec->isInRange(QDateTime::currentDateTime());
    // The way back goes through JSON text, not just the object, so writing and parsing the values
    // is tested as well.
    const QByteArray written = QJsonDocument(spec->toJson()).toJson();
    FuzzSupport::require(RunSpec::fromJson(QJsonDocument::fromJson(written).object()) == spec,
                         "a spec reads back as written");
    return 0;
}
