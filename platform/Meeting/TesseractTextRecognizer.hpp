#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/Media/TextRecognizer.hpp"

namespace tallowmere::platform {

// Reads the text lines of a screenshot with Tesseract 5 and its English data: whole lines, one
// best reading each, no dictionary correction (names are rarely words), ordered top to bottom by
// the middle of each line. Blocks while it reads: call it off the main thread. Each call has an
// engine of its own, so calls may run on several threads at once; each reads on its calling thread
// alone, which the engine's thread teams then keep to.
class TesseractTextRecognizer final : public TextRecognizer {
 public:
  // Pictures larger than this are refused before they are decoded: no screen is that large.
  static constexpr std::int64_t largestPixelCount = 16384LL * 16384LL;

  [[nodiscard]] std::expected<std::vector<std::string>, RecognitionFailure> lines(base::ByteView image) override;
};

}  // namespace tallowmere::platform
