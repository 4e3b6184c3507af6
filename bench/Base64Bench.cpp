/*
 * Times Base64 encoding and decoding together, as one round trip over random bytes.
 */
#include <benchmark/benchmark.h>

#include "base/Base64.hpp"
#include "base/Random.hpp"

namespace {

void encodeAndDecodeBase64(benchmark::State& state) {
  auto bytes = base::randomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto text = base::base64::encode(bytes);
    benchmark::DoNotOptimize(base::base64::decode(text));
  }
  // Counts the raw input once per round trip: 1,048,576 bytes, not the longer text.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(encodeAndDecodeBase64)->Arg(1 << 20);

}  // namespace
