#pragma once

#include <expected>
#include <string>
#include <vector>

#include "base/Bytes.hpp"

namespace tallowmere {

struct RecognitionFailure {
  std::string reason;  // a fixed word, e.g. "unavailable"
  bool operator==(const RecognitionFailure&) const = default;
};

// Reads the lines of text in an image (a screenshot of a meeting's attendee list).
class TextRecognizer {
 public:
  virtual ~TextRecognizer() = default;
  [[nodiscard]] virtual std::expected<std::vector<std::string>, RecognitionFailure> lines(base::ByteView image) = 0;
};

// Recognition of an environment without a text-recognition engine.
class NoTextRecognizer final : public TextRecognizer {
 public:
  [[nodiscard]] std::expected<std::vector<std::string>, RecognitionFailure> lines(base::ByteView) override {
    return std::unexpected(RecognitionFailure{"unavailable"});
  }
};

}  // namespace tallowmere
