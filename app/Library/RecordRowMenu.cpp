#include "app/Library/RecordRowMenu.hpp"

#include "core/Localization/Keys.hpp"

namespace tallowmere::app {
namespace {

using State = LibraryRowState;

}  // namespace

std::vector<RecordRowMenu::Item> RecordRowMenu::items(const LibraryRow& row, const std::set<base::UUID>& selected,
                                                      const LibraryActions& actions, const ModelActs& model) {
  const auto deleteThese = [&actions](std::set<base::UUID> records) -> std::function<void()> {
    if (!actions.askToDelete) return {};
    return [&actions, records = std::move(records)] { actions.askToDelete(records); };
  };
  // The selection form: merging records is not built yet.
  if (selected.size() > 1 && selected.contains(row.id))
    return {{L10n::menuMergeRecords, {}}, {L10n::menuMergeRecords, {}, true}, {L10n::menuDeleteRecords, deleteThese(selected)}};

  // Acts on the open record show the row's record alone first.
  const auto shownThen = [&model, id = row.id](const std::function<void()>& act) -> std::function<void()> {
    if (!model.select || !act) return {};
    return [select = model.select, act, id] {
      select(id);
      act();
    };
  };
  std::vector<Item> items;
  // Naming voices, retrying and exporting wait for their model acts: shown where the state
  // allows, disabled.
  if (row.state.is<State::None>() || row.state.is<State::VoicesToName>())
    items.push_back({L10n::playerPlay, shownThen(model.togglePlayback)});
  if (row.state.is<State::VoicesToName>()) items.push_back({L10n::menuNameVoices, {}});
  if (row.canRetry()) items.push_back({L10n::menuRetryTranscription, {}});
  if (row.canTranscribe()) items.push_back({L10n::toolbarTranscribe, shownThen(model.transcribe)});
  items.push_back({L10n::toolbarExport, {}});
  items.push_back({L10n::menuShare, {}});
  items.push_back({L10n::menuShare, {}, true});
  items.push_back({L10n::toolbarDelete, deleteThese({row.id})});
  return items;
}

}  // namespace tallowmere::app
