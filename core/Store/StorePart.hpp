#pragma once

#include "core/Store/RecordStore.hpp"
#include "core/Store/StorePartHost.hpp"

namespace tallowmere {

// What every part of the store shares: the store it belongs to, which it never outlives (the store
// owns its parts), and what the store lends it (`StorePartHost`: the connection and the queue it
// runs on).
class StorePart {
 public:
  using Outcome = RecordStore::Outcome;

  StorePart(RecordStore& store, StorePartHost& host) : store_(store), host_(host) {}
  StorePart(const StorePart&) = delete;
  StorePart& operator=(const StorePart&) = delete;

 protected:
  ~StorePart() = default;

  RecordStore& store_;
  StorePartHost& host_;
};

}  // namespace tallowmere
