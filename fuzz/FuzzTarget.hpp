#pragma once

// What every fuzz target shares: the entry point libFuzzer calls (and the plain replay driver
// calls in builds without it), and the check of a property that must hold for every input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace tallowmere::fuzz {

// A broken property is a finding: say which and stop, so the input that broke it is kept.
inline void require(bool holds, std::string_view property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %.*s\n", int(property.size()), property.data());
  std::abort();
}

}  // namespace tallowmere::fuzz
