#pragma once

#include <functional>
#include <string>

#include "core/Service/ServiceClient.hpp"

namespace tallowmere {

// One step of a component's signed-in work: a service call made with the access token it is
// given. It may run twice in one supply (after a refused token, with another token), so it sends
// what it captured and keeps what it needs to hand back itself.
using SignedInStep = std::function<ServiceDone(const std::string& accessToken)>;

// How the engines that hold no account (sync, recording-file sync and fetch, the shares pass, the
// deletion sealers) make a signed-in call: the step runs through the account model's signed-in
// call. It blocks its caller's queue and must never be called on the main thread; it answers
// unreachable once the account model is gone.
using ServiceTokenSupplier = std::function<ServiceDone(const SignedInStep&)>;

}  // namespace tallowmere
