#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "service/Store/StateRows.hpp"

namespace tallowmere::service::stateRows {

// The digests named while rows are read, each as its 32 bytes (a set of their texts costs four
// times that): made into `Loaded::bodies` once the rows' texts are gone.
using NamedDigests = std::vector<std::array<std::uint8_t, 32>>;

// A record's coding meets each body it holds as one of its members, deep inside the record; these
// scopes tell it, on their own thread, where such a body goes. While one lives, each row coded on
// the thread lists the bodies it names into `out` (a commit writes them with the row).
class BodiesListedInto {
 public:
  explicit BodiesListedInto(std::vector<ServiceBody>& out);
  ~BodiesListedInto();
  BodiesListedInto(const BodiesListedInto&) = delete;
  BodiesListedInto& operator=(const BodiesListedInto&) = delete;
};

// While one lives, each row read on the thread finds the bodies it names through `reader` and
// adds their digests to `named`.
class BodiesReadThrough {
 public:
  BodiesReadThrough(const BodyReader& reader, NamedDigests& named);
  ~BodiesReadThrough();
  BodiesReadThrough(const BodiesReadThrough&) = delete;
  BodiesReadThrough& operator=(const BodiesReadThrough&) = delete;
};

// What the thread's scopes say, for the coding of a body: none outside a scope.
std::vector<ServiceBody>* bodiesListed();
const BodyReader* bodyReader();
NamedDigests* digestsNamed();

}  // namespace tallowmere::service::stateRows
