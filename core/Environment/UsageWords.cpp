/*
 * Turns values of the store, service, capture and settings types into the words usage events
 * write. The functions are pure and share no state, so callers may use them in any order and on
 * any thread. The switches over engine, quality, sending way and report status have no default,
 * which lets a compiler that warns of unhandled enumerators point at a newly added one.
 */
#include "core/Environment/UsageWords.hpp"

namespace tallowmere::usage {

EngineWord word(TranscriptionEngine engine) {
  switch (engine) {
    case TranscriptionEngine::onThisComputer:
      return EngineWord::onThisComputer;
    case TranscriptionEngine::openAI:
      return EngineWord::openAI;
  }
  // Reached only by a value outside the named enumerators, such as one cast from a number; without
  // a return here that would be undefined behaviour.
  return EngineWord::openAI;
}

ScreenQualityWord word(ScreenQuality quality) {
  switch (quality) {
    case ScreenQuality::smallest:
      return ScreenQualityWord::smallest;
    case ScreenQuality::balanced:
      return ScreenQualityWord::balanced;
    case ScreenQuality::sharpest:
      return ScreenQualityWord::sharpest;
  }
  return ScreenQualityWord::balanced;
}

ShareViaWord word(ShareSentVia via) {
  switch (via) {
    case ShareSentVia::messages:
      return ShareViaWord::messages;
    case ShareSentVia::mail:
      return ShareViaWord::mail;
    case ShareSentVia::copy:
      return ShareViaWord::copy;
    case ShareSentVia::other:
      return ShareViaWord::other;
  }
  return ShareViaWord::other;
}

// Whatever is not a link is told as standing, so a further kind would be counted there without a
// compiler warning.
ShareKindWord word(ShareKind kind) { return kind == ShareKind::link ? ShareKindWord::link : ShareKindWord::standing; }

HeldDeletionWord word(HeldDeletion::Reason reason) {
  return reason == HeldDeletion::Reason::sharedUnproved ? HeldDeletionWord::sharedUnproved : HeldDeletionWord::many;
}

ReportStatusWord word(ReportStatus status) {
  switch (status) {
    case ReportStatus::received:
      return ReportStatusWord::received;
    case ReportStatus::acknowledged:
      return ReportStatusWord::acknowledged;
    case ReportStatus::waiting:
      return ReportStatusWord::waiting;
    case ReportStatus::inSprint:
      return ReportStatusWord::inSprint;
    case ReportStatus::fixed:
      return ReportStatusWord::fixed;
    case ReportStatus::notABug:
      return ReportStatusWord::notABug;
    case ReportStatus::closed:
      return ReportStatusWord::closed;
  }
  return ReportStatusWord::received;
}

std::optional<RecordingKind> recordingKind(SyncObjectKind kind) {
  switch (kind) {
    case SyncObjectKind::audio:
      return RecordingKind::audio;
    case SyncObjectKind::screen:
      return RecordingKind::screen;
    case SyncObjectKind::camera:
      return RecordingKind::camera;
    // The default takes in the kinds that are no recording file; a new kind of recording needs its
    // own case above, or it yields none.
    default:
      return std::nullopt;
  }
}

}  // namespace tallowmere::usage
