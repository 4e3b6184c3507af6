#include "core/Shares/IncomingShareSteps.hpp"

namespace tallowmere {

std::unique_ptr<IncomingShareSteps> makeIncomingShareSteps() { return std::make_unique<NoIncomingShareSteps>(); }

}  // namespace tallowmere
