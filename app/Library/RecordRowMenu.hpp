#pragma once

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "app/Library/LibraryActions.hpp"
#include "core/Library/LibraryRow.hpp"
#include "core/Library/Media/RecordedVideo.hpp"
#include "core/Library/ShareAvailability.hpp"
#include "core/Localization/Key.hpp"
#include "core/Merge/MergeRefusal.hpp"

namespace tallowmere::app {

// The acts a person reaches on a row of the records list without the menu bar: the row's context
// menu, made afresh each time it opens, and the pill of buttons the row shows while the pointer
// is over it. A right click on a row of a multi-selection offers merge and delete for the
// selection (with the reason when they cannot be merged); any other row offers the acts on its own
// record that its state allows. Acts on the open record show the row's record alone first. An act
// the program cannot carry out yet is shown, disabled; under a Share that cannot be made now, a
// disabled line says why.
struct RecordRowMenu {
  struct Item {
    L10n::Key words;
    std::function<void()> act;  // none for a divider, or a disabled item
    bool divider = false;
    bool enabled() const { return static_cast<bool>(act); }
  };

  // What the menu and the pill ask of the library model. An act not given leaves its item
  // disabled, or out where the model is asked whether to offer it.
  struct ModelActs {
    std::function<void(const base::UUID&)> select;  // shows the record alone, no usage event
    std::function<void()> togglePlayback;
    std::function<void()> transcribe;
    std::function<void()> openFirstUnnamed;
    std::function<void(const base::UUID&)> retry;
    std::function<bool(const base::UUID&)> canResetSpeakers;
    std::function<ScreenRemovalOffer(RecordedVideo, const base::UUID&)> removalOffer;
    // Asks before removing the video (the window's question).
    std::function<void(RecordedVideo, const base::UUID&)> askToRemove;
    // Why the records cannot be merged now; none when they can.
    std::function<std::optional<MergeRefusal>(const std::set<base::UUID>&)> mergeRefusal;
    // Exports the open record (the export sheet).
    std::function<void()> exportRecord;
    // Whether the record can be shared now, or why not, and sharing the open record (the share sheet).
    std::function<ShareAvailability(const base::UUID&)> shareAvailability;
    std::function<void()> shareRecord;
    // Opens the record in the web application (the window tells a handover that failed).
    std::function<void(const base::UUID&)> viewOnWeb;
  };

  // The buttons of a row's pill; an act the program cannot carry out yet is none.
  struct Pill {
    std::function<void()> play;        // only for a record that can be played
    std::function<void()> nameVoices;  // only while voices wait for names
    std::function<void()> exportRecord;
    std::function<void()> deleteRecord;
    bool offersPlay = false;
    bool offersNameVoices = false;
  };

  // The words that tell why records cannot be merged; none where a disabled item says enough (too
  // few records) or the window tells it otherwise (no room).
  static std::optional<L10n::Key> refusalWords(const std::optional<MergeRefusal>& refusal);

  static Pill pill(const LibraryRow& row, const LibraryActions& actions, const ModelActs& model);
  static std::vector<Item> items(const LibraryRow& row, const std::set<base::UUID>& selected,
                                 const LibraryActions& actions, const ModelActs& model = {});
};

}  // namespace tallowmere::app
