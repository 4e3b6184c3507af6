#pragma once

#include <string>

namespace tallowmere::RequestPeer {

// The address of the client whose request this thread is serving, as the front saw it, for the
// rules that count by address (anonymous intake); empty for a call made in process.
const std::string& current();

// Names the peer for the rules' calls on this thread while it lives (one request's serving).
class Serving {
 public:
  explicit Serving(std::string address);
  ~Serving();
  Serving(const Serving&) = delete;
  Serving& operator=(const Serving&) = delete;

 private:
  std::string before_;
};

}  // namespace tallowmere::RequestPeer
