#pragma once

#include <QIcon>

class QColor;

namespace tallowmere::app {

// The symbols of small buttons: the desktop's icon theme's where it has one (freedesktop names),
// else a drawn stand-in in the given ink, so a button never falls back to a letter.
struct SymbolIcons {
  enum class Symbol { play, nameVoices, exportRecord, trash };

  static QIcon of(Symbol symbol, const QColor& ink);
  // The stand-in alone, as the theme-less desktop shows it.
  static QIcon drawn(Symbol symbol, const QColor& ink);
  static const char* themeName(Symbol symbol);
};

}  // namespace tallowmere::app
