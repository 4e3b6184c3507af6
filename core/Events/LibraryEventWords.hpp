/*
 * Gives library events their closed vocabularies: enums for the code to pass around, and for each
 * a Words specialization pairing its cases with wire words. The functions in LibraryEvents.cpp
 * take such enums and put them through usage::token, so callers choose a case and never spell a
 * word. NamingMethod is declared in its own header but gets its words here. A new case needs a
 * table entry and a larger array size in the same change.
 */
#pragma once

#include <cstdint>

#include "core/Events/NamingMethod.hpp"
#include "core/Events/WordList.hpp"

// The words of what usage events tell of the library: naming, copies, edits, exports, images,
// opening a record and the recording files fetched or removed.
namespace tallowmere::usage {

// Answers why a copy was written; CopyOutcome answers what became of it. The markdownCopyWritten
// event carries one of each.
enum class CopyReason { completed, titleChanged, attendeesChanged, speakersNamed, renamed, turnMoved, speakersReset };
enum class CopyOutcome { written, waiting, moved };
enum class ReassignTarget { named, unnamed, user };
enum class RetrySource { errorButton, fileMenu, rowMenu };
// Sent by personMerged under the key "from", which transcriptJumped and recordOpened also use with
// other lists. What a "from" word means therefore depends on the kind of event.
enum class PersonMergeSource { rename, menu, selection };
enum class EditedField { title, people, series, group };
enum class CopyScope { whole, selection, turns };
enum class JumpSource { speakersView, strip };
enum class ExportStopReason { failed, cancelled, notEnoughSpace };
// Both this list and ImageAdding have a dropped case with the same word. The imageAdded event
// keeps them apart by key, "kind" for this one and "how" for the other.
enum class ImageKind { screenshot, photo, dropped, still, attendees };
enum class ImageAdding { dropped, pasted };
// The limits themselves are in sizeBucket in EventWords.cpp; moving one there also calls for a
// change to the case and the word here.
enum class SizeBucket { under10MB, under100MB, under500MB, under2GB, over2GB };
enum class OpenSource { list, search, share, notification };
enum class DownloadReason { play, clip, forExport };
enum class RemovedBy { space, person };

template <>
struct Words<NamingMethod> {
  // The array size is written by hand in each table. More entries than the size do not compile,
  // but a size larger than the list compiles and leaves blank entries at the end, so count the
  // cases when changing either.
  static constexpr std::array<WordCase<NamingMethod>, 9> cases{{
      {NamingMethod::typed, "typed"},
      {NamingMethod::chosenFromRecord, "chosen_from_record"},
      {NamingMethod::chosenFromLibrary, "chosen_from_library"},
      {NamingMethod::proposal, "proposal"},
      {NamingMethod::merged, "merged"},
      {NamingMethod::notParticipant, "not_participant"},
      {NamingMethod::speakersView, "speakers_view"},
      {NamingMethod::confirmedSuggestion, "confirmed_suggestion"},
      {NamingMethod::voiceLine, "voice_line"},
  }};
};

template <>
struct Words<CopyReason> {
  static constexpr std::array<WordCase<CopyReason>, 7> cases{{
      {CopyReason::completed, "completed"},
      {CopyReason::titleChanged, "title_changed"},
      {CopyReason::attendeesChanged, "attendees_changed"},
      {CopyReason::speakersNamed, "speakers_named"},
      {CopyReason::renamed, "renamed"},
      {CopyReason::turnMoved, "turn_moved"},
      {CopyReason::speakersReset, "speakers_reset"},
  }};
};

template <>
struct Words<CopyOutcome> {
  static constexpr std::array<WordCase<CopyOutcome>, 3> cases{{
      {CopyOutcome::written, "written"},
      {CopyOutcome::waiting, "waiting"},
      {CopyOutcome::moved, "moved"},
  }};
};

template <>
struct Words<ReassignTarget> {
  static constexpr std::array<WordCase<ReassignTarget>, 3> cases{{
      {ReassignTarget::named, "named"},
      {ReassignTarget::unnamed, "unnamed"},
      {ReassignTarget::user, "user"},
  }};
};

template <>
struct Words<RetrySource> {
  static constexpr std::array<WordCase<RetrySource>, 3> cases{{
      {RetrySource::errorButton, "error_button"},
      {RetrySource::fileMenu, "file_menu"},
      {RetrySource::rowMenu, "row_menu"},
  }};
};

template <>
struct Words<PersonMergeSource> {
  static constexpr std::array<WordCase<PersonMergeSource>, 3> cases{{
      {PersonMergeSource::rename, "rename"},
      {PersonMergeSource::menu, "menu"},
      {PersonMergeSource::selection, "selection"},
  }};
};

template <>
struct Words<EditedField> {
  // The recordEdited event carries just this word for the field, not the old or new content.
  static constexpr std::array<WordCase<EditedField>, 4> cases{{
      {EditedField::title, "title"},
      {EditedField::people, "people"},
      {EditedField::series, "series"},
      {EditedField::group, "group"},
  }};
};

template <>
struct Words<CopyScope> {
  static constexpr std::array<WordCase<CopyScope>, 3> cases{{
      {CopyScope::whole, "whole"},
      {CopyScope::selection, "selection"},
      {CopyScope::turns, "turns"},
  }};
};

template <>
struct Words<JumpSource> {
  // The word "speakers_view" also stands in the NamingMethod table. That causes no clash, since
  // one is sent as "from" and the other as "method".
  static constexpr std::array<WordCase<JumpSource>, 2> cases{{
      {JumpSource::speakersView, "speakers_view"},
      {JumpSource::strip, "strip"},
  }};
};

template <>
struct Words<ExportStopReason> {
  static constexpr std::array<WordCase<ExportStopReason>, 3> cases{{
      {ExportStopReason::failed, "failed"},
      {ExportStopReason::cancelled, "cancelled"},
      {ExportStopReason::notEnoughSpace, "not_enough_space"},
  }};
};

template <>
struct Words<ImageKind> {
  static constexpr std::array<WordCase<ImageKind>, 5> cases{{
      {ImageKind::screenshot, "screenshot"},
      {ImageKind::photo, "photo"},
      {ImageKind::dropped, "dropped"},
      {ImageKind::still, "still"},
      {ImageKind::attendees, "attendees"},
  }};
};

template <>
struct Words<ImageAdding> {
  static constexpr std::array<WordCase<ImageAdding>, 2> cases{{
      {ImageAdding::dropped, "dropped"},
      {ImageAdding::pasted, "pasted"},
  }};
};

template <>
struct Words<SizeBucket> {
  // The case names give the upper bound alone, while the words give the whole range: 250'000'000
  // bytes is under500MB and is sent as "100_to_500_mb".
  static constexpr std::array<WordCase<SizeBucket>, 5> cases{{
      {SizeBucket::under10MB, "under_10_mb"},
      {SizeBucket::under100MB, "10_to_100_mb"},
      {SizeBucket::under500MB, "100_to_500_mb"},
      {SizeBucket::under2GB, "500_mb_to_2_gb"},
      {SizeBucket::over2GB, "over_2_gb"},
  }};
};

template <>
struct Words<OpenSource> {
  static constexpr std::array<WordCase<OpenSource>, 4> cases{{
      {OpenSource::list, "list"},
      {OpenSource::search, "search"},
      {OpenSource::share, "share"},
      {OpenSource::notification, "notification"},
  }};
};

template <>
struct Words<DownloadReason> {
  // The case is forExport because export is a reserved word in C++; the wire word has no such
  // limit and stays "export".
  static constexpr std::array<WordCase<DownloadReason>, 3> cases{{
      {DownloadReason::play, "play"},
      {DownloadReason::clip, "clip"},
      {DownloadReason::forExport, "export"},
  }};
};

template <>
struct Words<RemovedBy> {
  static constexpr std::array<WordCase<RemovedBy>, 2> cases{{
      {RemovedBy::space, "space"},
      {RemovedBy::person, "person"},
  }};
};

// Sizes in decimal bytes, each bucket named by its upper bound.
SizeBucket sizeBucket(std::int64_t bytes);

}  // namespace tallowmere::usage
