#include "core/ServiceRules/RulesClientBody.hpp"

namespace tallowmere {

namespace {
// The client's own body of the request being served on this thread, when the front serves it.
thread_local const base::Bytes* clientBodyHere = nullptr;
}  // namespace

RulesClientBody::RulesClientBody(const base::Bytes& body) : previous_(clientBodyHere) { clientBodyHere = &body; }

RulesClientBody::~RulesClientBody() { clientBodyHere = previous_; }

const base::Bytes* RulesClientBody::current() { return clientBodyHere; }

}  // namespace tallowmere
