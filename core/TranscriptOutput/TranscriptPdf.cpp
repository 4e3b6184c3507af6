#include "core/TranscriptOutput/TranscriptPdf.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <langinfo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

#include "core/Formatting/ElapsedClock.hpp"
#include "core/TranscriptOutput/PdfTextLine.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"

namespace tallowmere::TranscriptPdf {
namespace {

enum class Style { title, label, body, note, small };

struct Run {
  std::string text;
  Style style;
};

struct Paragraph {
  std::vector<Run> runs;
  double spacingAfter = 8;
};

constexpr double sideMargin = 54;
constexpr double verticalMargin = 78;
constexpr double headerFromTop = 64;
constexpr double pageNumberFromBottom = 44;
constexpr const char* family = "Sans";

std::string at(double seconds) { return "[" + ElapsedClock::panel(seconds) + "]"; }

std::string withoutAll(std::string text, std::string_view what) {
  for (auto found = text.find(what); found != std::string::npos; found = text.find(what, found))
    text.erase(found, what.size());
  return text;
}

// One paragraph for a display line; nothing for an image.
std::optional<Paragraph> paragraphOf(const DisplayLine& line) {
  namespace R = TranscriptRenderer;
  using Result = std::optional<Paragraph>;
  return std::visit(
      [](const auto& content) -> Result {
        using T = std::decay_t<decltype(content)>;
        if constexpr (std::is_same_v<T, DisplayLine::Turn>) {
          return Paragraph{
              {{at(content.start) + " " + R::text(content.speaker) + ": ", Style::label}, {content.text, Style::body}}};
        } else if constexpr (std::is_same_v<T, RecordingDetails::Cut>) {
          return Paragraph{
              {{at(content.at.value) + " — recording paused for " + R::length(content.wallLength.value), Style::note}}};
        } else if constexpr (std::is_same_v<T, DisplayLine::Silence>) {
          return Paragraph{{{at(content.start) + " — no one spoke for " + R::length(content.length), Style::note}}};
        } else if constexpr (std::is_same_v<T, Transcript::Gap>) {
          std::string text = R::gapLine(content);
          if (text.size() >= 2 && text.front() == '*' && text.back() == '*') text = text.substr(1, text.size() - 2);
          return Paragraph{{{text, Style::note}}};
        } else if constexpr (std::is_same_v<T, RecordingDetails::Join>) {
          std::string text = "**" + at(content.at.value) + " Joined:** " + content.title + ", recorded " +
                             R::dateLine(content.startedAt);
          return Paragraph{{{withoutAll(text, "**"), Style::body}}};
        } else {
          return std::nullopt;
        }
      },
      line.content);
}

std::vector<Paragraph> document(const TranscriptInput& input, const std::string& stem) {
  std::vector<Paragraph> out;
  out.push_back({{{stem, Style::title}}, 12});
  for (const auto& [label, value] : TranscriptRenderer::block(input))
    out.push_back({{{"•  " + label + ": ", Style::label}, {value, Style::body}}, 2});
  out.push_back({{{"", Style::small}}, 0});
  auto lines = TranscriptRenderer::lines(input, true, {});
  bool anyTurn = std::any_of(lines.begin(), lines.end(), [](const DisplayLine& l) { return l.turn() != nullptr; });
  if (!anyTurn && input.gaps.empty()) out.push_back({{{"No speech was found in this recording.", Style::note}}, 8});
  for (const DisplayLine& line : lines)
    if (auto paragraph = paragraphOf(line)) out.push_back(std::move(*paragraph));
  return out;
}

using FontMap = std::unique_ptr<PangoFontMap, decltype(&g_object_unref)>;
using Context = std::unique_ptr<PangoContext, decltype(&g_object_unref)>;
using Layout = std::unique_ptr<PangoLayout, decltype(&g_object_unref)>;
using Font = std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)>;

Font font(Style style) {
  Font description(pango_font_description_new(), &pango_font_description_free);
  pango_font_description_set_family(description.get(), family);
  double size = style == Style::title ? 17 : style == Style::small ? 10 : 13;
  pango_font_description_set_size(description.get(), int(size * PANGO_SCALE));
  // Weight and slant are always set: a run's font is merged over the paragraph's, so a body run
  // that left them unset would take the bold of the speaker label before it.
  bool bold = style == Style::title || style == Style::label;
  pango_font_description_set_weight(description.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description.get(), style == Style::note ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

// A NUL in a text makes Pango drop the rest of its paragraph, and a broken UTF-8 sequence makes the
// document fail; names and texts read from documents may hold a NUL ("\u0000"). Each such byte
// shows as U+FFFD instead, and the words after it stay.
std::string valid(const std::string& text) {
  std::unique_ptr<gchar, decltype(&g_free)> made(g_utf8_make_valid(text.data(), gssize(text.size())), &g_free);
  return made.get();
}

// A layout in the document's direction. Left to itself Pango takes a paragraph's direction from
// its first strong letter, and a turn by a speaker with a right-to-left name would run right to
// left as a whole; right-to-left runs inside a line are still ordered by the bidirectional rules.
Layout newLayout(PangoContext* context) {
  Layout layout(pango_layout_new(context), &g_object_unref);
  pango_layout_set_auto_dir(layout.get(), FALSE);
  return layout;
}

// A paragraph laid out `width` points wide, each run in its own font.
Layout layoutOf(PangoContext* context, const Paragraph& paragraph, double width) {
  Layout layout = newLayout(context);
  pango_layout_set_width(layout.get(), int(width * PANGO_SCALE));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  pango_layout_set_font_description(layout.get(), font(paragraph.runs.front().style).get());
  std::string text;
  PangoAttrList* attributes = pango_attr_list_new();
  for (const Run& run : paragraph.runs) {
    PangoAttribute* attribute = pango_attr_font_desc_new(font(run.style).get());
    attribute->start_index = guint(text.size());
    text += valid(run.text);
    attribute->end_index = guint(text.size());
    pango_attr_list_insert(attributes, attribute);
  }
  pango_layout_set_text(layout.get(), text.c_str(), int(text.size()));
  pango_layout_set_attributes(layout.get(), attributes);
  pango_attr_list_unref(attributes);
  return layout;
}

struct Line {
  PangoLayoutLine* line;  // owned by its layout
  double ascent;
  double height;
  double spacingAfter;  // after the last line of a paragraph
};

std::vector<Line> linesOf(PangoLayout* layout, double spacingAfter) {
  std::vector<Line> out;
  PangoLayoutIter* iterator = pango_layout_get_iter(layout);
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iterator, nullptr, &logical);
    double top = double(logical.y) / PANGO_SCALE;
    double baseline = double(pango_layout_iter_get_baseline(iterator)) / PANGO_SCALE;
    out.push_back(
        {pango_layout_iter_get_line_readonly(iterator), baseline - top, double(logical.height) / PANGO_SCALE, 0});
  } while (pango_layout_iter_next_line(iterator));
  pango_layout_iter_free(iterator);
  out.back().spacingAfter = spacingAfter;
  return out;
}

// One line in the small style; `widest` > 0 shortens it to that width with an ellipsis at its end.
Layout smallLine(PangoContext* context, const std::string& text, double widest = 0) {
  Layout layout = newLayout(context);
  pango_layout_set_font_description(layout.get(), font(Style::small).get());
  const std::string shown = valid(text);
  pango_layout_set_text(layout.get(), shown.c_str(), int(shown.size()));
  if (widest > 0) {
    pango_layout_set_width(layout.get(), int(widest * PANGO_SCALE));
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
  }
  return layout;
}

double widthOf(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
  return double(logical.width) / PANGO_SCALE;
}

void show(cairo_t* cairo, PangoLayout* layout, double x, double baseline) {
  PdfTextLine::show(cairo, pango_layout_get_line_readonly(layout, 0), x, baseline);
}

// The running header fits between the margins: a long stem is cut short with an ellipsis, the
// date after it always shows whole.
void drawHeader(cairo_t* cairo, PangoContext* context, const std::string& stem, const std::string& date,
                double baseline, double frameWidth) {
  Layout dated = smallLine(context, " · " + date);
  const double datedWidth = widthOf(dated.get());
  Layout title = smallLine(context, stem, std::max(1.0, frameWidth - datedWidth));
  const double titleWidth = widthOf(title.get());
  show(cairo, title.get(), sideMargin, baseline);
  show(cairo, dated.get(), sideMargin + titleWidth, baseline);
}

void drawPageNumber(cairo_t* cairo, PangoContext* context, int number, double baseline, double frameWidth) {
  Layout layout = smallLine(context, std::to_string(number));
  show(cairo, layout.get(), sideMargin + (frameWidth - widthOf(layout.get())) * 0.5, baseline);
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<base::Bytes*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A PDF page is at most 14,400 points on a side; the text frame must have room inside the margins.
bool usable(PageSize page) {
  constexpr double largest = 14400;
  return std::isfinite(page.width) && std::isfinite(page.height) && page.width > 2 * sideMargin &&
         page.height > 2 * verticalMargin && page.width <= largest && page.height <= largest;
}

}  // namespace

PageSize localePaper() {
#ifdef _NL_PAPER_WIDTH
  // glibc gives the paper in millimetres; a locale without LC_PAPER data answers 0.
  auto width = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_WIDTH)));
  auto height = static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)));
  if (width == 216 && height == 279) return letter;
  if (width > 0 && height > 0 && !(width == 210 && height == 297))
    return {std::round(width / 25.4 * 72 * 100) / 100, std::round(height / 25.4 * 72 * 100) / 100};
#endif
  return a4;
}

std::vector<std::string> paragraphs(const TranscriptInput& input, const std::string& stem) {
  std::vector<std::string> out;
  for (const Paragraph& paragraph : document(input, stem)) {
    std::string text;
    for (const Run& run : paragraph.runs) text += run.text;
    out.push_back(std::move(text));
  }
  return out;
}

std::expected<base::Bytes, std::string> render(const TranscriptInput& input, const std::string& stem, PageSize page) {
  // cairo takes any size, even a negative one, and Pango reads a width of 0 or less as "never
  // wrap": a page without room inside its margins would give a document with text off the page.
  if (!usable(page)) return std::unexpected(std::string("the page leaves no room for text inside its margins"));
  base::Bytes bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(&append, &bytes, page.width, page.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    std::string reason = cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    return std::unexpected(reason);
  }
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, stem.c_str());
  cairo_t* cairo = cairo_create(surface);

  // A font map of this call's own: Pango's shared map is not for use from several threads.
  FontMap fontMap(pango_cairo_font_map_new(), &g_object_unref);
  // Sizes are in points and so is the PDF page; the font map's default of 96 dpi would draw every
  // font a third larger than its size.
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap.get()), 72);
  Context context(pango_font_map_create_context(fontMap.get()), &g_object_unref);
  pango_cairo_update_context(cairo, context.get());
  pango_context_set_base_dir(context.get(), PANGO_DIRECTION_LTR);

  const double frameWidth = page.width - 2 * sideMargin;
  const double frameHeight = page.height - 2 * verticalMargin;
  std::vector<Layout> layouts;
  std::vector<Line> lines;
  for (const Paragraph& paragraph : document(input, stem)) {
    layouts.push_back(layoutOf(context.get(), paragraph, frameWidth));
    auto more = linesOf(layouts.back().get(), paragraph.spacingAfter);
    lines.insert(lines.end(), more.begin(), more.end());
  }

  const std::string date = TranscriptRenderer::dateLine(input.startedAt);
  std::size_t next = 0;
  for (int number = 1; number == 1 || next < lines.size(); ++number) {
    double used = 0;
    // Lines go on while they fit; a page always takes at least one, so pagination ends.
    for (std::size_t first = next; next < lines.size(); ++next) {
      if (next > first && used + lines[next].height > frameHeight) break;
      PdfTextLine::show(cairo, lines[next].line, sideMargin, verticalMargin + used + lines[next].ascent);
      used += lines[next].height + lines[next].spacingAfter;
    }
    if (number >= 2) drawHeader(cairo, context.get(), stem, date, headerFromTop, frameWidth);
    drawPageNumber(cairo, context.get(), number, page.height - pageNumberFromBottom, frameWidth);
    cairo_show_page(cairo);
  }

  layouts.clear();
  cairo_status_t status = cairo_status(cairo);
  cairo_destroy(cairo);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return std::unexpected(std::string(cairo_status_to_string(status)));
  if (bytes.empty()) return std::unexpected(std::string("no output"));
  return bytes;
}

}  // namespace tallowmere::TranscriptPdf
