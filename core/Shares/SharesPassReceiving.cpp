/*
 * Hands a parsed link to a LinkShareReceiver built over this pass, in one onActor step.
 */
#include "core/Shares/LinkShareReceiver.hpp"
#include "core/Shares/SharesPass.hpp"

namespace tallowmere {

LinkReceiving SharesPass::receiveLink(const ShareLink::Parsed& link) {
  return onActor([&] { return LinkShareReceiver(*this).receive(link); });
}

}  // namespace tallowmere
