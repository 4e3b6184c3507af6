/*
 * Binds the interface to `ReceivingShareSteps`, with a new instance for each call.
 */
#include "core/Shares/IncomingShareSteps.hpp"

#include "core/Shares/ReceivingShareSteps.hpp"

namespace tallowmere {

std::unique_ptr<IncomingShareSteps> makeIncomingShareSteps() { return std::make_unique<ReceivingShareSteps>(); }

}  // namespace tallowmere
