#pragma once

#include <cstdint>
#include <string>

#include "packages/formats/CodingDeclarations.hpp"

namespace tallowmere {

// How a password is stretched: the Argon2id costs that travel with the account, to the service
// at sign-up and back before sign-in, and inside the password copy of the account key.
struct KDFParameters {
  std::string algorithm;
  std::int64_t version = 0;
  std::int64_t memoryKiB = 0;
  std::int64_t iterations = 0;
  std::int64_t parallelism = 0;

  // A closed range of allowed values.
  struct Range {
    std::int64_t floor = 0;
    std::int64_t ceiling = 0;
    bool operator==(const Range&) const = default;
  };
  // What parameters received from the service may ask for, and how long a salt may be.
  struct Limits {
    Range memoryKiB;
    Range iterations;
    Range parallelism;
    Range saltBytes;
    bool operator==(const Limits&) const = default;
  };

  // Every new password: Argon2id version 19, 19 MiB, two passes, one lane.
  static KDFParameters standard() { return {"argon2id", 19, 19456, 2, 1}; }
  // The floors are the standard parameters with a 16-byte salt.
  static constexpr Limits limits{{19456, 131072}, {2, 6}, {1, 4}, {16, 64}};
  // Bytes of every new salt.
  static constexpr std::size_t saltCount = 16;

  bool operator==(const KDFParameters&) const = default;
};

// Keys "algorithm", "version", "memoryKiB", "iterations", "parallelism", all required.
void decode(marlowgate::ObjectReader& in, KDFParameters& parameters);
void encode(marlowgate::ObjectWriter& out, const KDFParameters& parameters);

}  // namespace tallowmere
