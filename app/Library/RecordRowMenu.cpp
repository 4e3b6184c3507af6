/*
 * Builds the lists of acts for a record row's context menu and hover pill as plain values, each
 * pairing words with a callable. The callables copy what they need, so they stay usable after the
 * row and the selection they were made from are gone. `items` either hands over to the selection's
 * menu or extends what `pill` gives for the single row. An empty callable is how a disabled entry
 * is expressed throughout.
 */
#include "app/Library/RecordRowMenu.hpp"

#include <type_traits>
#include <variant>

#include "core/Localization/Keys.hpp"

namespace tallowmere::app {
namespace {

using State = LibraryRowState;

// The act on the open record, after the row's record was made the only one shown.
std::function<void()> shownThen(const RecordRowMenu::ModelActs& model, const base::UUID& id,
                                const std::function<void()>& act) {
  // Selecting comes first because the act takes no record and works on the open one. If either
  // callable is missing the result is empty, so the item is disabled rather than acting on
  // whatever record happens to be open.
  if (!model.select || !act) return {};
  return [select = model.select, act, id] {
    select(id);
    act();
  };
}

// Goes through the asking callable, so choosing the item puts the question and does not delete by
// itself.
std::function<void()> deleting(const LibraryActions& actions, std::set<base::UUID> records) {
  if (!actions.askToDelete) return {};
  return [ask = actions.askToDelete, records = std::move(records)] { ask(records); };
}

// The item that removes a video: out when the record has none, disabled when it cannot go now.
void addRemoval(std::vector<RecordRowMenu::Item>& items, const LibraryRow& row, const RecordRowMenu::ModelActs& model,
                RecordedVideo video, L10n::Key words) {
  // Without a way to ask, the item is left out as if the video were absent; a missing
  // `askToRemove` merely disables it.
  if (!model.removalOffer) return;
  const auto offer = model.removalOffer(video, row.id);
  if (offer == ScreenRemovalOffer::absent) return;
  std::function<void()> act;
  if (offer == ScreenRemovalOffer::available && model.askToRemove)
    act = [ask = model.askToRemove, video, id = row.id] { ask(video, id); };
  items.push_back({words, act});
}

// Merging the selection, when the model allows it, and why not when it does not.
std::vector<RecordRowMenu::Item> selectionItems(const std::set<base::UUID>& selected, const LibraryActions& actions,
                                                const RecordRowMenu::ModelActs& model) {
  // With no `mergeRefusal` to ask, the selection counts as too few: merging is disabled, and no
  // line explains it because `refusalWords` has none for that reason.
  const std::optional<MergeRefusal> refusal =
      model.mergeRefusal ? model.mergeRefusal(selected) : MergeRefusal{MergeRefusal::TooFew{}};
  std::function<void()> merge;
  if (!refusal && actions.askToMerge) merge = [ask = actions.askToMerge, selected] { ask(selected); };
  std::vector<RecordRowMenu::Item> items{{L10n::menuMergeRecords, merge}};
  if (const auto why = RecordRowMenu::refusalWords(refusal)) items.push_back({*why, {}});
  // The `true` makes this entry the divider that sets deleting apart.
  items.push_back({L10n::menuMergeRecords, {}, true});
  items.push_back({L10n::menuDeleteRecords, deleting(actions, selected)});
  return items;
}

}  // namespace

std::optional<L10n::Key> RecordRowMenu::refusalWords(const std::optional<MergeRefusal>& refusal) {
  if (!refusal) return std::nullopt;
  using R = MergeRefusal;
  // A reason without a line of its own here ends at `nullopt`. A newly added reason would
  // therefore compile and leave the merge item disabled without words.
  return std::visit(
      [](const auto& reason) -> std::optional<L10n::Key> {
        using Reason = std::decay_t<decltype(reason)>;
        if constexpr (std::is_same_v<Reason, R::Busy>) return L10n::mergeRefusedBusy;
        if constexpr (std::is_same_v<Reason, R::AwaitingTranscribe>) return L10n::mergeRefusedTranscribe;
        if constexpr (std::is_same_v<Reason, R::NewerFormat>) return L10n::mergeRefusedNewer;
        if constexpr (std::is_same_v<Reason, R::Unreachable>) return L10n::mergeRefusedUnreachable;
        if constexpr (std::is_same_v<Reason, R::RecordedElsewhere>) return L10n::mergeRefusedElsewhere;
        return std::nullopt;
      },
      refusal->reason);
}

RecordRowMenu::Pill RecordRowMenu::pill(const LibraryRow& row, const LibraryActions& actions, const ModelActs& model) {
  Pill pill;
  // The `offers` flags say whether a button belongs on the row, the callables whether it can work
  // now: `offersPlay` with an empty `play` is a button shown disabled.
  pill.offersPlay = row.state.is<State::None>() || row.state.is<State::VoicesToName>();
  pill.offersNameVoices = row.state.is<State::VoicesToName>();
  if (pill.offersPlay) pill.play = shownThen(model, row.id, model.togglePlayback);
  if (pill.offersNameVoices) pill.nameVoices = shownThen(model, row.id, model.openFirstUnnamed);
  // Every record exports: its recording, and its transcript where it has one.
  pill.exportRecord = shownThen(model, row.id, model.exportRecord);
  pill.deleteRecord = deleting(actions, {row.id});
  return pill;
}

std::vector<RecordRowMenu::Item> RecordRowMenu::items(const LibraryRow& row, const std::set<base::UUID>& selected,
                                                      const LibraryActions& actions, const ModelActs& model) {
  // With A and B selected, a click on A gives the selection's items, while a click on C gives C's
  // own. A selection of one record also gets the single row's items.
  if (selected.size() > 1 && selected.contains(row.id)) return selectionItems(selected, actions, model);

  // Taken from the pill so that the menu and the buttons offer the same acts for the same state.
  const Pill acts = pill(row, actions, model);
  std::vector<Item> items;
  if (acts.offersPlay) items.push_back({L10n::playerPlay, acts.play});
  if (acts.offersNameVoices) items.push_back({L10n::menuNameVoices, acts.nameVoices});
  if (row.canRetry()) {
    std::function<void()> retry;
    // Retrying passes the record's id along, so unlike transcribing it does not need the record
    // shown first.
    if (model.retry) retry = [retry = model.retry, id = row.id] { retry(id); };
    items.push_back({L10n::menuRetryTranscription, retry});
  }
  if (row.canTranscribe()) items.push_back({L10n::toolbarTranscribe, shownThen(model, row.id, model.transcribe)});
  items.push_back({L10n::toolbarExport, acts.exportRecord});
  // Shared as the open record, shown alone first; disabled while it cannot be shared, with why.
  const auto availability = model.shareAvailability ? model.shareAvailability(row.id) : ShareAvailability::selection;
  std::function<void()> share;
  // When `shareAvailability` is missing the value is `selection`, which disables Share and adds
  // none of the reasons below.
  if (availability == ShareAvailability::available) share = shownThen(model, row.id, model.shareRecord);
  items.push_back({L10n::menuShare, share});
  if (availability == ShareAvailability::signedOut) items.push_back({L10n::shareUnavailableSignedOut, {}});
  if (availability == ShareAvailability::notFinal) items.push_back({L10n::shareUnavailableNotFinal, {}});
  // Offered only for a record the web application can show.
  if (actions.web.available && model.viewOnWeb && actions.web.available(row.id))
    items.push_back({L10n::accountViewOnWeb, [open = model.viewOnWeb, id = row.id] { open(id); }});
  // Left out unless the model confirms it; once confirmed, a missing `resetSpeakers` only disables
  // it.
  if (model.canResetSpeakers && model.canResetSpeakers(row.id)) {
    std::function<void()> reset;
    if (actions.resetSpeakers) reset = [ask = actions.resetSpeakers, id = row.id] { ask(id); };
    items.push_back({L10n::resetSpeakers, reset});
  }
  items.push_back({L10n::toolbarDelete, {}, true});
  // Each call may add nothing, so the record's own deletion stays the last item and follows the
  // divider directly when there is no video.
  addRemoval(items, row, model, RecordedVideo::screen, L10n::screenRemove);
  addRemoval(items, row, model, RecordedVideo::camera, L10n::cameraRemove);
  items.push_back({L10n::toolbarDelete, acts.deleteRecord});
  return items;
}

}  // namespace tallowmere::app
