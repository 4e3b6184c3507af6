#pragma once

#include <tuple>

#include "core/Account/KDFParameters.hpp"
#include "core/Account/KeyCopy.hpp"
#include "core/Service/WireFields.hpp"

// A password's costs and a copy of the account key as the bodies carry them. A copy always has
// "kdf" and "salt", null when it has none (the service's peers expect both keys).
template <>
struct tallowmere::Wire::WireFieldsOf<tallowmere::KDFParameters> {
  using K = tallowmere::KDFParameters;
  static constexpr std::tuple fields{wireField("algorithm", &K::algorithm), wireField("version", &K::version),
                                     wireField("memoryKiB", &K::memoryKiB), wireField("iterations", &K::iterations),
                                     wireField("parallelism", &K::parallelism)};
};

template <>
struct tallowmere::Wire::WireFieldsOf<tallowmere::KeyCopy> {
  using C = tallowmere::KeyCopy;
  static constexpr std::tuple fields{wireField("ciphertext", &C::ciphertext), wireField("nonce", &C::nonce),
                                     wireField("kdf", &C::kdf, nullWhenAbsent),
                                     wireField("salt", &C::salt, nullWhenAbsent)};
};
