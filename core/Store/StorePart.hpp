#pragma once

#include "core/Store/RecordStore.hpp"

namespace tallowmere {

// What every part of the store shares: the store it belongs to, whose connection and queue it
// runs on and which it never outlives (the store owns its parts).
class StorePart {
 public:
  using Outcome = RecordStore::Outcome;

  explicit StorePart(RecordStore& store) : store_(store) {}
  StorePart(const StorePart&) = delete;
  StorePart& operator=(const StorePart&) = delete;

 protected:
  ~StorePart() = default;

  RecordStore& store_;
};

}  // namespace tallowmere
