/*
 * Adapts IdleDimmer to the DisplayDimmer interface, so that users of makeSystem depend on the
 * interface alone and own the dimmer they get.
 */
#include "engine/DisplayDimmer.h"

#include "engine/IdleDimmer.h"

namespace {

class SystemDisplayDimmer : public DisplayDimmer {
public:
    bool update(double threshold) override { return m_dimmer.update(threshold); }
    void restore() override { m_dimmer.restore(); }

private:
    IdleDimmer m_dimmer;
};

} // namespace

std::unique_ptr<DisplayDimmer> DisplayDimmer::makeSystem()
{
    return std::make_unique<SystemDisplayDimmer>();
}
