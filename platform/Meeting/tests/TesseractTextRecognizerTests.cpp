#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/Files.hpp"
#include "core/Meeting/ScreenshotNames.hpp"
#include "platform/Meeting/TesseractTextRecognizer.hpp"
#include "testsupport/SourceFolder.hpp"

namespace tallowmere::platform {
namespace {

namespace fs = std::filesystem;

// A picture of a call's participant list: each line drawn in a plain font, black on white, at
// the height given (pixels from the top), the way a screenshot of such a list shows it.
struct DrawnLine {
  std::string text;
  int top;
};

base::Bytes participantList(const std::vector<DrawnLine>& lines, int width = 900, int height = 560) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 26");
  pango_layout_set_font_description(layout, font);
  for (const DrawnLine& line : lines) {
    cairo_move_to(cr, 40, line.top);
    pango_layout_set_text(layout, line.text.c_str(), -1);
    pango_cairo_show_layout(cr, layout);
  }
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  base::Bytes png;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<base::Bytes*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  return png;
}

TEST(TesseractTextRecognizer, ReadsTheNamesOfAParticipantListTopToBottom) {
  // Drawn in another order than they stand, so that the order can only come from their places.
  const auto picture = participantList({
      {"Cleo Vance", 390},
      {"Participants (4)", 30},
      {"Pat Kim (me)", 300},
      {"Will Porter", 120},
      {"Ann Lee (Host)", 210},
      {"Mute all", 480},
  });
  TesseractTextRecognizer recognizer;
  const auto lines = recognizer.lines(picture);
  ASSERT_TRUE(lines) << lines.error().reason;
  const auto reading = ScreenshotNames::names(*lines);
  EXPECT_EQ(reading.names, (std::vector<std::string>{"Will Porter", "Ann Lee", "Cleo Vance"}));
  EXPECT_TRUE(reading.sawUser);
}

// A reading starts no thread: the engine's thread teams, which on a busy computer spin for a
// minute over one screenshot, are kept to the calling thread. Read on a thread of its own, since
// the runtime keeps the threads of a team for the thread that made it.
TEST(TesseractTextRecognizer, ReadsOnTheCallingThreadAlone) {
  const auto picture = participantList({{"Participants (2)", 30}, {"Ann Lee (Host)", 120}, {"Will Porter", 210}});
  auto threads = [] {
    std::error_code ignored;
    return std::distance(fs::directory_iterator("/proc/self/task", ignored), fs::directory_iterator());
  };
  std::ptrdiff_t before = 0, after = 0;
  std::expected<std::vector<std::string>, RecognitionFailure> lines;
  std::thread([&] {
    before = threads();
    lines = TesseractTextRecognizer().lines(picture);
    after = threads();
  }).join();
  ASSERT_TRUE(lines) << lines.error().reason;
  EXPECT_EQ(lines->size(), 3u);
  EXPECT_LE(after, before) << "threads started by the reading";
}

TEST(TesseractTextRecognizer, ReadsNoLinesFromAPictureWithoutText) {
  TesseractTextRecognizer recognizer;
  const auto lines = recognizer.lines(participantList({}));
  ASSERT_TRUE(lines) << lines.error().reason;
  EXPECT_TRUE(lines->empty());
}

base::Bytes misleading(const char* name) {
  auto read = base::files::readFile(testsupport::sourceFolder() / "core/Library/tests/images/misleading" / name);
  EXPECT_TRUE(read) << name;
  return read.value_or(base::Bytes{});
}

TEST(TesseractTextRecognizer, RefusesBytesThatAreNoImageOrTooLargeBeforeDecodingThem) {
  // A PNG header that claims a picture of 100,000 by 100,000 pixels, with nothing behind it.
  base::Bytes huge = {0x89, 'P', 'N', 'G',  '\r', '\n', 0x1a, '\n', 0,    0, 0, 13, 'I', 'H', 'D',
                      'R',  0,   1,   0x86, 0xA0, 0,    1,    0x86, 0xA0, 8, 6, 0,  0,   0};
  base::Bytes truncated = participantList({{"Ann", 30}});
  truncated.resize(truncated.size() / 2);
  struct Case {
    const char* name;
    base::Bytes bytes;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"words", base::bytesOf("Ann Lee, Bob"), "not_an_image"},
      {"nothing", {}, "not_an_image"},
      {"too many pixels", huge, "too_large"},
      {"a picture cut off", truncated, "not_an_image"},
      // Small files whose decoders make pictures far larger than a careless header reading says.
      {"a JPEG whose frame header hides behind a stuffed zero", misleading("jpeg-frame-behind-stuffed-zero.jpg"),
       "too_large"},
      {"a TIFF that gives its size twice", misleading("tiff-repeated-size-tags.tif"), "too_large"},
      {"a GIF whose second frame is 65535 pixels square", misleading("gif-later-frame-larger.gif"), "too_large"},
      {"a PNG with sides PNG forbids", misleading("png-sides-beyond-limit.png"), "not_an_image"},
  };
  TesseractTextRecognizer recognizer;
  for (const Case& c : cases) {
    const auto lines = recognizer.lines(c.bytes);
    ASSERT_FALSE(lines) << c.name;
    EXPECT_EQ(lines.error().reason, c.reason) << c.name;
  }
}

}  // namespace
}  // namespace tallowmere::platform
