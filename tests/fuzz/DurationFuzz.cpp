// The duration parser and every format of what it gives.
#include "FuzzSupport.h"

#include "model/DurationParser.h"
#include "model/Fmt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::prepare();
    const auto seconds = DurationParser::parse(QString::fromUtf8(FuzzSupport::bytes(data, size)));
    if (!seconds)
        return 0;
    // Checked ahead of the formatters, which therefore get only zero or more.
    FuzzSupport::require(*seconds >= 0, "a parsed duration is never negative");
    (void)Fmt::hms(*seconds);
    (void)Fmt::barRemaining(*seconds);
    (void)Fmt::barElapsed(*seconds);
    (void)Fmt::jp(*seconds);
    const QString compact = Fmt::compact(*seconds);
    // Reading back is required only from 1 to 3599 seconds: 3599 is checked, while 0 and 3600 are
    // merely formatted. A failed parse is an empty optional and breaks the property too.
    if (*seconds > 0 && *seconds < 3600)
        FuzzSupport::require(DurationParser::parse(compact) == seconds, "what compact writes reads back");
    return 0;
}
