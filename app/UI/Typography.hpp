#pragma once

#include <QFont>

namespace tallowmere::app::Typography {

// The text styles of the windows, made from the desktop's own font so that its size setting
// applies: each style is a step of the general font's size.
QFont body();
QFont callout();
QFont footnote();
QFont subheadline();
QFont title3();
QFont title2();
QFont caption();

// The font with another weight.
QFont weighted(QFont font, QFont::Weight weight);

// Speaker names placed in a library transcript.
QFont libraryWordsNameFont();
// The speaker naming field.
QFont speakerFieldFont();
// The acknowledgements text and the diagnostics file: the desktop's fixed-width font at the
// footnote and subheadline sizes.
QFont acknowledgementsText();
QFont fixedWidthFont();
// The running time beside the tray icon: figures of equal width (the fixed-width font's), so the
// time does not shift sideways as its digits change.
QFont menuBarTitle();

}  // namespace tallowmere::app::Typography
