#pragma once

// Drawing one laid-out line of text into a PDF so that the words read back as they were written.
typedef struct _cairo cairo_t;
typedef struct _PangoLayoutLine PangoLayoutLine;

namespace tallowmere::PdfTextLine {

// Draws `line` with its left end at `x` and its baseline at `baseline`. Every run's glyphs go
// into the PDF in the order they sit on the line, each tied to the characters it shows, the
// characters of a right-to-left run too in the order they sit. Text extractors order such text
// with the bidirectional algorithm themselves; Pango's own drawing hands right-to-left runs over
// in reading order, each glyph a step backwards, which extractors read as one word per letter in
// the wrong order. Runs with glyphs the fonts lack are left to Pango, which draws their boxes.
void show(cairo_t* cairo, PangoLayoutLine* line, double x, double baseline);

}  // namespace tallowmere::PdfTextLine
