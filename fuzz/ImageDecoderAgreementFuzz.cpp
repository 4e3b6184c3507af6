// The header reader against the decoder the text recognizer uses: the decoder never makes a
// picture larger, in either direction, than the header reader said. The recognizer's size check
// before decoding rests on it.
#include <leptonica/allheaders.h>

#include <memory>

#include "core/Formats/ImageHeader.hpp"
#include "fuzz/FuzzTarget.hpp"

namespace {

struct PixRelease {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};

// A GIF is decoded whole to learn its size: only pictures the header reader calls small are.
constexpr std::int64_t largestDecoded = 4'000'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tallowmere::fuzz::require;
  using Format = tallowmere::ImageHeader::Format;
  static const bool quiet = [] {
    setMsgSeverity(L_SEVERITY_NONE);
    return true;
  }();
  (void)quiet;
  const auto facts = tallowmere::ImageHeader::read(base::ByteView(data, size));
  if (!facts) return 0;  // refused before any decoder sees it
  if (facts->format == Format::gif) {
    if (facts->pixelWidth * facts->pixelHeight > largestDecoded) return 0;
    std::unique_ptr<Pix, PixRelease> pix(pixReadMem(data, size));
    if (!pix) return 0;
    require(pixGetWidth(pix.get()) <= facts->pixelWidth && pixGetHeight(pix.get()) <= facts->pixelHeight,
            "a GIF decodes no larger than its header reads");
    return 0;
  }
  l_int32 read = 0, width = 0, height = 0, bits = 0, samples = 0, mapped = 0;
  if (pixReadHeaderMem(data, size, &read, &width, &height, &bits, &samples, &mapped) != 0) return 0;
  require(width <= facts->pixelWidth && height <= facts->pixelHeight, "the decoder's header reads no larger than ours");
  return 0;
}
