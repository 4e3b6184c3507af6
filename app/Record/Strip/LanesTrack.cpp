#include "app/Record/Strip/LanesTrack.hpp"

#include "app/Record/Strip/StripAccessibility.hpp"
#include "app/Record/Strip/TranscriptStripView.hpp"

namespace tallowmere::app {

LanesTrack::LanesTrack(TranscriptStripView& strip) : QWidget(&strip), strip_(strip) {
  // Before anyone asks for this widget's accessible interface, so Qt never caches its default one.
  installStripAccessibility();
  setObjectName("library.player.playhead");
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace tallowmere::app
