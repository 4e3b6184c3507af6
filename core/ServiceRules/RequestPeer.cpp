/*
 * Keeps one address per thread: a Serving swaps its own in and later restores the previous one, so
 * nested ones must end in reverse order.
 */
#include "core/ServiceRules/RequestPeer.hpp"

#include <utility>

namespace tallowmere::RequestPeer {

namespace {
thread_local std::string requestPeerServed;
}  // namespace

const std::string& current() { return requestPeerServed; }

Serving::Serving(std::string address) : before_(std::exchange(requestPeerServed, std::move(address))) {}

Serving::~Serving() { requestPeerServed = std::move(before_); }

}  // namespace tallowmere::RequestPeer
