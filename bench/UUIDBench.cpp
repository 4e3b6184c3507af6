// Parsing identifier texts: every stored row and document names its records by them, so a
// snapshot read parses thousands.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/UUID.hpp"

namespace {

std::vector<std::string> identifierTexts(std::size_t count) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) texts.push_back(base::UUID::random().text());
  return texts;
}

void parseIdentifierTexts(benchmark::State& state) {
  const auto texts = identifierTexts(1000);
  for (auto _ : state)
    for (const auto& text : texts) benchmark::DoNotOptimize(base::UUID::fromText(text));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(parseIdentifierTexts);

}  // namespace
