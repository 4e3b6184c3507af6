#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "core/Media/TextRecognizer.hpp"

namespace tallowmere::platform {

// Reads the text lines of a screenshot with Tesseract 5 and its English data: whole lines, one
// best reading each, no dictionary correction (names are rarely words), ordered top to bottom by
// the middle of each line. Blocks while it reads: call it off the main thread. Each call reads on
// its calling thread alone, which the engine's thread teams then keep to.
class TesseractTextRecognizer final : public TextRecognizer {
 public:
  // Pictures larger than this are refused before they are decoded: no screen is that large.
  static constexpr std::int64_t largestPixelCount = 16384LL * 16384LL;

  // Where each read's engine comes from. Loading the engine's model takes several times as long as
  // reading a window-sized picture.
  enum class Engine {
    eachCall,  // one made for each call, so that calls may run on several threads at once
    kept,      // one made with the recognizer and kept for every call, which wait for each other
  };

  explicit TesseractTextRecognizer(Engine engine = Engine::eachCall);
  ~TesseractTextRecognizer() override;
  TesseractTextRecognizer(const TesseractTextRecognizer&) = delete;
  TesseractTextRecognizer& operator=(const TesseractTextRecognizer&) = delete;

  [[nodiscard]] std::expected<std::vector<std::string>, RecognitionFailure> lines(base::ByteView image) override;

 private:
  struct KeptEngine;
  std::unique_ptr<KeptEngine> kept_;  // none when each call has its own
};

}  // namespace tallowmere::platform
