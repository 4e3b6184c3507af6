#include "platform/Meeting/TesseractTextRecognizer.hpp"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/Formats/ImageHeader.hpp"

namespace tallowmere::platform {
namespace {

struct PixFree {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};
using PixHolder = std::unique_ptr<Pix, PixFree>;

struct Line {
  int middle;  // from the top of the picture
  std::string text;
};

bool tooLargeForRecognizing(std::int64_t width, std::int64_t height) {
  // Divided rather than multiplied: sides read from outside bytes may be as large as 2^32.
  return width > 0 && height > TesseractTextRecognizer::largestPixelCount / width;
}

// The size the decoder itself reads from the header, for the formats whose header it reads
// without decoding pixels (it decodes a whole GIF to learn its size, so there the header
// reader's bound, which covers every frame, stands alone).
bool decoderSeesTooLarge(base::ByteView image, ImageHeader::Format format) {
  if (format == ImageHeader::Format::gif) return false;
  l_int32 read = 0, width = 0, height = 0, bits = 0, samples = 0, mapped = 0;
  if (pixReadHeaderMem(image.data(), image.size(), &read, &width, &height, &bits, &samples, &mapped) != 0) return false;
  return tooLargeForRecognizing(width, height);
}

std::string withoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// The engine's network runs each of its many steps on a team of four threads that meet at the
// step's end, the early ones spinning. On a busy computer each meeting waits until the last of the
// four is given a processor: one screenshot then took 13 to over 60 seconds and 22 to 45 seconds of
// processor time, where one thread reads it in about a second, busy or idle. Teams made from this thread
// from now on are of this thread alone: the setting belongs to the calling thread, so the program's
// other threads keep theirs.
void readOnTheCallingThreadAlone() {
  omp_set_dynamic(1);
  omp_set_num_threads(1);
}

// Dictionaries are chosen when the engine starts, so they are switched off there.
bool started(tesseract::TessBaseAPI& engine) {
  std::vector<std::string> names = {"load_system_dawg", "load_freq_dawg", "debug_file"};
  std::vector<std::string> values = {"0", "0", "/dev/null"};
  return engine.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) == 0;
}

std::expected<std::vector<std::string>, RecognitionFailure> linesRead(tesseract::TessBaseAPI& engine, Pix* pix) {
  engine.SetPageSegMode(tesseract::PSM_AUTO);
  engine.SetImage(pix);
  readOnTheCallingThreadAlone();
  if (engine.Recognize(nullptr) != 0) return std::unexpected(RecognitionFailure{"recognition_failed"});

  std::vector<Line> found;
  std::unique_ptr<tesseract::ResultIterator> line(engine.GetIterator());
  if (line) {
    do {
      std::unique_ptr<char[]> text(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
      int left = 0, top = 0, right = 0, bottom = 0;
      if (!text || !line->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) continue;
      std::string words = withoutLineEnd(text.get());
      if (!words.empty()) found.push_back({top + bottom, std::move(words)});
    } while (line->Next(tesseract::RIL_TEXTLINE));
  }
  std::stable_sort(found.begin(), found.end(), [](const Line& a, const Line& b) { return a.middle < b.middle; });
  std::vector<std::string> result;
  for (Line& l : found) result.push_back(std::move(l.text));
  return result;
}

}  // namespace

struct TesseractTextRecognizer::KeptEngine {
  std::mutex reading;
  tesseract::TessBaseAPI engine;
  bool started = false;
};

// A kept engine starts here, not at the first call: the engine's library keeps the dictionaries of
// every engine in a cache of its own, made at the first start and gone at exit. Made while the
// recognizer is, the cache outlives a recognizer kept to the end of the program, whose engine gives
// its dictionaries back before the cache frees them; made later, it would go first, and they leak.
TesseractTextRecognizer::TesseractTextRecognizer(Engine engine)
    : kept_(engine == Engine::kept ? std::make_unique<KeptEngine>() : nullptr) {
  if (kept_) kept_->started = started(kept_->engine);
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

std::expected<std::vector<std::string>, RecognitionFailure> TesseractTextRecognizer::lines(base::ByteView image) {
  // The bytes come from outside: their size is read from the header before anything decodes them.
  const auto facts = ImageHeader::read(image);
  if (!facts) return std::unexpected(RecognitionFailure{"not_an_image"});
  setMsgSeverity(L_SEVERITY_NONE);  // a picture that does not decode is reported here, not on standard error
  if (tooLargeForRecognizing(facts->pixelWidth, facts->pixelHeight) || decoderSeesTooLarge(image, facts->format))
    return std::unexpected(RecognitionFailure{"too_large"});
  PixHolder pix(pixReadMem(image.data(), image.size()));
  if (!pix) return std::unexpected(RecognitionFailure{"not_an_image"});

  if (kept_) {
    std::lock_guard hold(kept_->reading);
    if (!kept_->started && !(kept_->started = started(kept_->engine)))
      return std::unexpected(RecognitionFailure{"unavailable"});
    auto result = linesRead(kept_->engine, pix.get());
    kept_->engine.Clear();  // the picture and its results go; the loaded model stays
    return result;
  }
  tesseract::TessBaseAPI engine;
  if (!started(engine)) return std::unexpected(RecognitionFailure{"unavailable"});
  auto result = linesRead(engine, pix.get());
  engine.End();
  return result;
}

}  // namespace tallowmere::platform
