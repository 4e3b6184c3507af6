/*
 * Walks the runs of a laid-out Pango line and hands each to cairo as glyphs plus UTF-8 text, with
 * a cluster table linking the two. A run that has a scaled font and no missing glyphs is first
 * turned into those three lists, then drawn in one cairo call; other runs go through Pango's own
 * drawing. Both ways leave the pen to the caller, which moves on by the run's full width, so the
 * two kinds can be mixed on one line.
 */
#include "core/TranscriptOutput/PdfTextLine.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::PdfTextLine {
namespace {

// Pango counts in whole units of 1/PANGO_SCALE; with a scale of 1024, 1536 units give 1.5.
double points(int pangoUnits) { return double(pangoUnits) / PANGO_SCALE; }

// The characters of `text` in the opposite order (each character's bytes kept as they are).
std::string reversedCharacters(std::string_view text) {
  // Walks back from the end one UTF-8 character at a time: the bytes 61 C3 A9 come out as C3 A9
  // 61. A plain byte reversal would break every multi-byte character.
  std::string out;
  out.reserve(text.size());
  const char* begin = text.data();
  for (const char* end = begin + text.size(); end > begin;) {
    const char* start = g_utf8_find_prev_char(begin, end);
    // With no earlier character start to be found, the rest is taken as one piece, so the loop
    // still ends.
    if (start == nullptr) start = begin;
    out.append(start, end);
    end = start;
  }
  return out;
}

bool lacksGlyphs(const PangoGlyphString* glyphs) {
  for (int i = 0; i < glyphs->num_glyphs; ++i)
    if (glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) return true;
  return false;
}

// Sums in whole Pango units and converts once. Empty glyphs count too, as they do for the pen in
// `clustered`.
double widthOf(const PangoGlyphString* glyphs) {
  int width = 0;
  for (int i = 0; i < glyphs->num_glyphs; ++i) width += glyphs->glyphs[i].geometry.width;
  return points(width);
}

// The three lists must agree: cairo requires the clusters' byte counts to add up to `text` and
// their glyph counts to `glyphs`.
struct Clustered {
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string text;
};

// The run's glyphs left to right, with one cluster per group of glyphs that shows the same
// characters; a cluster's characters are given in the run's direction on the page.
Clustered clustered(const char* layoutText, const PangoGlyphItem* run, double x, double baseline) {
  const PangoItem* item = run->item;
  const PangoGlyphString* glyphs = run->glyphs;
  const bool rightToLeft = item->analysis.level % 2 == 1;
  const bool ellipsis = (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) != 0;
  // Where each cluster's characters end: at the next cluster's start in the text.
  std::vector<int> starts(glyphs->log_clusters, glyphs->log_clusters + glyphs->num_glyphs);
  // Offsets fall from left to right in a right-to-left run, so they are sorted before the search.
  // With starts 0, 0, 2 and an item of 5 bytes, the cluster at 0 ends at 2 and the one at 2 ends
  // at 5.
  std::sort(starts.begin(), starts.end());
  auto endOf = [&](int start) {
    auto next = std::upper_bound(starts.begin(), starts.end(), start);
    return next == starts.end() ? item->length : *next;
  };

  Clustered out;
  double pen = x;
  for (int first = 0; first < glyphs->num_glyphs;) {
    int last = first;
    while (last < glyphs->num_glyphs && glyphs->log_clusters[last] == glyphs->log_clusters[first]) ++last;
    int shown = 0;
    for (int i = first; i < last; ++i) {
      const PangoGlyphInfo& glyph = glyphs->glyphs[i];
      if (glyph.glyph != PANGO_GLYPH_EMPTY) {
        out.glyphs.push_back(
            {glyph.glyph, pen + points(glyph.geometry.x_offset), baseline + points(glyph.geometry.y_offset)});
        ++shown;
      }
      // The pen moves for empty glyphs as well; otherwise what follows them would shift left.
      pen += points(glyph.geometry.width);
    }
    // Characters that show nothing (joiners, direction marks) are left out of the text as well.
    if (shown > 0) {
      // Cluster offsets count from the item's start, so the item's own offset is added to reach
      // the layout's text.
      const int start = glyphs->log_clusters[first];
      std::string_view characters(layoutText + item->offset + start, std::size_t(endOf(start) - start));
      std::string text = ellipsis      ? std::string("…")
                         : rightToLeft ? reversedCharacters(characters)
                                       : std::string(characters);
      out.clusters.push_back({int(text.size()), shown});
      out.text += text;
    }
    first = last;
  }
  return out;
}

}  // namespace

// `x` is a copy that serves as the pen from run to run.
void show(cairo_t* cairo, PangoLayoutLine* line, double x, double baseline) {
  const char* layoutText = pango_layout_get_text(line->layout);
  for (GSList* each = line->runs; each != nullptr; each = each->next) {
    auto* run = static_cast<PangoGlyphItem*>(each->data);
    PangoFont* font = run->item->analysis.font;
    cairo_scaled_font_t* scaled = font ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)) : nullptr;
    if (scaled == nullptr || lacksGlyphs(run->glyphs)) {
      cairo_move_to(cairo, x, baseline);
      pango_cairo_show_glyph_item(cairo, layoutText, run);
    } else if (Clustered drawn = clustered(layoutText, run, x, baseline); !drawn.glyphs.empty()) {
      cairo_set_scaled_font(cairo, scaled);
      // Flags of 0 mean that clusters and glyphs both run forward, which is the order `clustered`
      // builds.
      cairo_show_text_glyphs(cairo, drawn.text.data(), int(drawn.text.size()), drawn.glyphs.data(),
                             int(drawn.glyphs.size()), drawn.clusters.data(), int(drawn.clusters.size()),
                             cairo_text_cluster_flags_t(0));
    }
    x += widthOf(run->glyphs);
  }
}

}  // namespace tallowmere::PdfTextLine
