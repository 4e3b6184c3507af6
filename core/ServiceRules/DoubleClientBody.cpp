#include "core/ServiceRules/DoubleClientBody.hpp"

namespace tallowmere {

namespace {
// The client's own body of the request being served on this thread, when the front serves it.
thread_local const base::Bytes* clientBodyHere = nullptr;
}  // namespace

DoubleClientBody::DoubleClientBody(const base::Bytes& body) : previous_(clientBodyHere) { clientBodyHere = &body; }

DoubleClientBody::~DoubleClientBody() { clientBodyHere = previous_; }

const base::Bytes* DoubleClientBody::current() { return clientBodyHere; }

}  // namespace tallowmere
