/*
 * Keeps per-thread pointers that the two scope types set when made and null when destroyed, and
 * that the free functions hand to code running deeper on the same thread.
 */
#include "service/Store/BodyRouting.hpp"

namespace tallowmere::service::stateRows {

namespace {

thread_local std::vector<ServiceBody>* bodyRoutingListed = nullptr;
thread_local const BodyReader* bodyRoutingReader = nullptr;
thread_local NamedDigests* bodyRoutingNamed = nullptr;

}  // namespace

BodiesListedInto::BodiesListedInto(std::vector<ServiceBody>& out) { bodyRoutingListed = &out; }

// Leaves null, not an earlier scope's list, so two of these must not nest on one thread.
BodiesListedInto::~BodiesListedInto() { bodyRoutingListed = nullptr; }

BodiesReadThrough::BodiesReadThrough(const BodyReader& reader, NamedDigests& named) {
  bodyRoutingReader = &reader;
  bodyRoutingNamed = &named;
}

BodiesReadThrough::~BodiesReadThrough() {
  bodyRoutingReader = nullptr;
  bodyRoutingNamed = nullptr;
}

std::vector<ServiceBody>* bodiesListed() { return bodyRoutingListed; }

const BodyReader* bodyReader() { return bodyRoutingReader; }

NamedDigests* digestsNamed() { return bodyRoutingNamed; }

}  // namespace tallowmere::service::stateRows
