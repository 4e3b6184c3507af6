#pragma once

namespace tallowmere {

// What every part of the service client is: the calls of one concern, handed out by the client
// and living as long as it.
//
// Every call blocks its caller until answered, keeps no state, never retries and never refreshes a
// token; any number may be in flight at once. A token argument is the access token of a signed-in
// call. A call an implementation does not carry answers `ServiceUnreachable` at once.
class ServicePart {
 public:
  ServicePart() = default;
  ServicePart(const ServicePart&) = delete;
  ServicePart& operator=(const ServicePart&) = delete;
  virtual ~ServicePart() = default;
};

}  // namespace tallowmere
