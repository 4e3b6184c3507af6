#include "platform/Capture/PixelScaling.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tallowmere::platform {
namespace {

constexpr std::uint32_t opaque = 0xff000000u;

// Half the width and height: each output pixel is the rounded mean of a 2x2 block.
void halveRowPlain(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* out, int from, int to) {
  for (int x = from; x < to; ++x) {
    const std::uint8_t* a = top + std::size_t(x) * 8;
    const std::uint8_t* b = bottom + std::size_t(x) * 8;
    for (int c = 0; c < 3; ++c) out[x * 4 + c] = std::uint8_t((a[c] + a[c + 4] + b[c] + b[c + 4] + 2) >> 2);
    out[x * 4 + 3] = 255;
  }
}

#if defined(__SSE2__)
// Two input pixels side by side (16-bit lanes, four each) summed into the low four lanes.
inline __m128i pairSums(__m128i top, __m128i bottom) {
  const __m128i columns = _mm_add_epi16(top, bottom);
  return _mm_add_epi16(columns, _mm_srli_si128(columns, 8));
}

// Four output pixels from eight input pixels of each of the two rows.
inline __m128i halveFour(const std::uint8_t* top, const std::uint8_t* bottom) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
  const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 16));
  const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
  const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 16));
  const __m128i p0 = pairSums(_mm_unpacklo_epi8(t0, zero), _mm_unpacklo_epi8(b0, zero));
  const __m128i p1 = pairSums(_mm_unpackhi_epi8(t0, zero), _mm_unpackhi_epi8(b0, zero));
  const __m128i p2 = pairSums(_mm_unpacklo_epi8(t1, zero), _mm_unpacklo_epi8(b1, zero));
  const __m128i p3 = pairSums(_mm_unpackhi_epi8(t1, zero), _mm_unpackhi_epi8(b1, zero));
  const __m128i two = _mm_set1_epi16(2);
  const __m128i first = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(p0, p1), two), 2);
  const __m128i second = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(p2, p3), two), 2);
  return _mm_or_si128(_mm_packus_epi16(first, second), _mm_set1_epi32(int(opaque)));
}
#endif

void halveRow(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* out, int toWidth) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 4 <= toWidth; x += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + std::size_t(x) * 4),
                     halveFour(top + std::size_t(x) * 8, bottom + std::size_t(x) * 8));
#endif
  halveRowPlain(top, bottom, out, x, toWidth);
}

// The input columns (or rows) each output one covers: from `first[i]` up to `end[i]`, at least one.
struct Spans {
  std::vector<int> first, end;
  Spans(int from, int to) : first(std::size_t(to)), end(std::size_t(to)) {
    for (int i = 0; i < to; ++i) {
      first[std::size_t(i)] = int(std::int64_t(i) * from / to);
      end[std::size_t(i)] = std::max(first[std::size_t(i)] + 1, int(std::int64_t(i + 1) * from / to));
    }
  }
};

// Rounded division through one multiplication: exact for every sum of 8-bit values over `count`
// pixels (at most 256 x count) while count is below 2^16; larger counts divide.
struct Divider {
  std::uint32_t count;
  std::uint64_t factor;
  // Below `countForFloats` pixels the four channels divide at once in floats: (sum + count / 2 +
  // 1/4) x (1 / count) lies at least 1/(4 count) above its integer part and 3/(4 count) below the
  // next, more than the floats' error of 256 x 2^-23 (so it truncates to the exact quotient).
  static constexpr std::uint32_t countForFloats = 8000;
  float reciprocal;
  explicit Divider(std::uint32_t count)
      : count(count), factor(((std::uint64_t(1) << 40) + count - 1) / count), reciprocal(1.0f / float(count)) {}
  std::uint8_t operator()(std::uint32_t sum) const {
    if (count >= (1u << 16)) return std::uint8_t((sum + count / 2) / count);
    return std::uint8_t((std::uint64_t(sum + count / 2) * factor) >> 40);
  }
};

// One output pixel from the column sums `sums` of its input columns [left, right).
inline void averageColumns(const std::uint32_t* sums, int left, int right, const Divider& divide, std::uint8_t* out) {
#if defined(__SSE2__)
  if (divide.count < Divider::countForFloats) {
    __m128i total = _mm_setzero_si128();
    for (int sx = left; sx < right; ++sx)
      total = _mm_add_epi32(total, _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + std::size_t(sx) * 4)));
    const __m128 numerator =
        _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(total, _mm_set1_epi32(int(divide.count / 2)))), _mm_set1_ps(0.25f));
    __m128i quotient = _mm_cvttps_epi32(_mm_mul_ps(numerator, _mm_set1_ps(divide.reciprocal)));
    quotient = _mm_packus_epi16(_mm_packs_epi32(quotient, quotient), quotient);
    const std::uint32_t pixel = std::uint32_t(_mm_cvtsi128_si32(quotient)) | opaque;
    std::memcpy(out, &pixel, 4);
    return;
  }
#endif
  std::uint32_t sum[3] = {0, 0, 0};
  for (int sx = left; sx < right; ++sx)
    for (int c = 0; c < 3; ++c) sum[c] += sums[std::size_t(sx) * 4 + std::size_t(c)];
  for (int c = 0; c < 3; ++c) out[c] = divide(sum[c]);
  out[3] = 255;
}

// Any other size: the input rows an output row covers are summed per column first (a loop the
// compiler vectorises), then the columns each output pixel covers. The dividers depend only on
// the two spans' lengths, which take a value or two each: they are made once per row length.
void scaleAny(const std::uint8_t* pixels, int width, int height, int bytesPerRow, PixelBuffer& out) {
  const Spans columns(width, out.width);
  const Spans rows(height, out.height);
  std::vector<std::uint32_t> sums(std::size_t(width) * 4);
  std::map<int, std::vector<Divider>> dividersByRows;
  for (int y = 0; y < out.height; ++y) {
    const int top = rows.first[std::size_t(y)], bottom = rows.end[std::size_t(y)];
    std::fill(sums.begin(), sums.end(), 0u);
    for (int sy = top; sy < bottom; ++sy) {
      const std::uint8_t* source = pixels + std::size_t(sy) * std::size_t(bytesPerRow);
      for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += source[i];
    }
    auto& dividers = dividersByRows[bottom - top];
    if (dividers.empty())
      for (int x = 0; x < out.width; ++x)
        dividers.emplace_back(
            std::uint32_t((bottom - top) * (columns.end[std::size_t(x)] - columns.first[std::size_t(x)])));
    std::uint8_t* row = out.bytes.data() + std::size_t(y) * std::size_t(out.bytesPerRow);
    for (int x = 0; x < out.width; ++x)
      averageColumns(sums.data(), columns.first[std::size_t(x)], columns.end[std::size_t(x)], dividers[std::size_t(x)],
                     row + std::size_t(x) * 4);
  }
}

}  // namespace

void scaleInto(const std::uint8_t* pixels, int width, int height, int bytesPerRow, PixelBuffer& out) {
  out.width = std::max(out.width, 0);
  out.height = std::max(out.height, 0);
  out.bytesPerRow = out.width * 4;
  out.bytes.resize(std::size_t(out.bytesPerRow) * std::size_t(out.height));
  if (out.bytes.empty()) return;
  if (width <= 0 || height <= 0) {
    std::fill(out.bytes.begin(), out.bytes.end(), std::uint8_t(0));
    return;
  }
  if (width == 2 * out.width && height == 2 * out.height) {
    for (int y = 0; y < out.height; ++y) {
      const std::uint8_t* top = pixels + std::size_t(2 * y) * std::size_t(bytesPerRow);
      halveRow(top, top + bytesPerRow, out.bytes.data() + std::size_t(y) * std::size_t(out.bytesPerRow), out.width);
    }
    return;
  }
  scaleAny(pixels, width, height, bytesPerRow, out);
}

PixelBuffer scalePixels(const std::uint8_t* pixels, int width, int height, int bytesPerRow, int toWidth, int toHeight) {
  PixelBuffer out;
  out.width = toWidth;
  out.height = toHeight;
  scaleInto(pixels, width, height, bytesPerRow, out);
  return out;
}

void drawCursor(std::uint8_t* pixels, int pictureWidth, int pictureHeight, int bytesPerRow,
                std::span<const std::uint32_t> cursor, int width, int height, int left, int top) {
  if (width <= 0 || height <= 0 || cursor.size() < std::size_t(width) * std::size_t(height)) return;
  for (int y = std::max(0, -top); y < height && top + y < pictureHeight; ++y) {
    for (int x = std::max(0, -left); x < width && left + x < pictureWidth; ++x) {
      const std::uint32_t argb = cursor[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      const std::uint32_t alpha = argb >> 24;
      if (alpha == 0) continue;
      std::uint8_t* pixel = pixels + std::size_t(top + y) * std::size_t(bytesPerRow) + std::size_t(left + x) * 4;
      const std::uint32_t keep = 255 - alpha;
      // Premultiplied colour: result = cursor + picture x (1 - alpha).
      pixel[0] = std::uint8_t(std::min<std::uint32_t>(255, (argb & 0xff) + (pixel[0] * keep + 127) / 255));
      pixel[1] = std::uint8_t(std::min<std::uint32_t>(255, ((argb >> 8) & 0xff) + (pixel[1] * keep + 127) / 255));
      pixel[2] = std::uint8_t(std::min<std::uint32_t>(255, ((argb >> 16) & 0xff) + (pixel[2] * keep + 127) / 255));
    }
  }
}

void drawCursor(PixelBuffer& picture, std::span<const std::uint32_t> cursor, int width, int height, int left, int top) {
  drawCursor(picture.bytes.data(), picture.width, picture.height, picture.bytesPerRow, cursor, width, height, left,
             top);
}

}  // namespace tallowmere::platform
