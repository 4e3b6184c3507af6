#pragma once

#include "base/Bytes.hpp"

namespace tallowmere {

// While one lives, the calls the double takes on its thread log these bytes as their body in place
// of their own encoding: the loopback front hands on what the client actually sent.
class DoubleClientBody {
 public:
  explicit DoubleClientBody(const base::Bytes& body);
  ~DoubleClientBody();
  DoubleClientBody(const DoubleClientBody&) = delete;
  DoubleClientBody& operator=(const DoubleClientBody&) = delete;

  // The body of the innermost one alive on this thread; none outside them.
  static const base::Bytes* current();

 private:
  const base::Bytes* previous_;
};

}  // namespace tallowmere
