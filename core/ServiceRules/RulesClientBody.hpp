#pragma once

#include "base/Bytes.hpp"

namespace tallowmere {

// While one lives, the calls the double takes on its thread log these bytes as their body in place
// of their own encoding: the loopback front hands on what the client actually sent.
class RulesClientBody {
 public:
  explicit RulesClientBody(const base::Bytes& body);
  ~RulesClientBody();
  RulesClientBody(const RulesClientBody&) = delete;
  RulesClientBody& operator=(const RulesClientBody&) = delete;

  // The body of the innermost one alive on this thread; none outside them.
  static const base::Bytes* current();

 private:
  const base::Bytes* previous_;
};

}  // namespace tallowmere
