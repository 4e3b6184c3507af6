/*
 * Stops at the first comma or line break in a text, and answers false for an empty one.
 */
#include "app/Meeting/NameBreaks.hpp"

#include <QString>

namespace tallowmere::app {

bool breaksNames(const QString& text) {
  for (const QChar c : text)
    if (c == ',' || (c >= QChar(0x0A) && c <= QChar(0x0D)) || c == QChar(0x85) || c == QChar(0x2028) ||
        c == QChar(0x2029))
      return true;
  return false;
}

}  // namespace tallowmere::app
