#pragma once

#include "core/ServiceDouble/FakeService.hpp"

namespace tallowmere {

// What every part of the double shares: the double it belongs to, whose one lock it takes and
// which it never outlives (the double owns its parts).
class DoublePart {
 public:
  explicit DoublePart(FakeService& service) : service_(service) {}
  DoublePart(const DoublePart&) = delete;
  DoublePart& operator=(const DoublePart&) = delete;

 protected:
  ~DoublePart() = default;

  FakeService& service_;
};

}  // namespace tallowmere
