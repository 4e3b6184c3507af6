// The models document over any bytes: a document that loads writes out as one that loads back
// equal.
#include "base/Bytes.hpp"
#include "core/Transcription/OpenAIModels.hpp"
#include "fuzz/FuzzTarget.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tallowmere::OpenAIModels;
  using tallowmere::fuzz::require;
  const auto loaded = OpenAIModels::load(base::ByteView(data, size));
  if (!loaded) return 0;
  const std::string encoded = loaded->encoded();
  require(!encoded.empty(), "a loaded document writes out");
  require(OpenAIModels::load(base::bytesOf(encoded)) == loaded, "the document round-trips");
  return 0;
}
