/*
 * Turns the action carried by a clicked notification into calls on the hooks. The actions for the
 * panel, a record or the reports are tested first and return at once; whatever is left closes the
 * panel, and the two settings actions then open their tab. The hooks are called without a check,
 * so each one that can be reached must be set.
 */
#include "app/Shell/NotificationClicks.hpp"

#include "app/Settings/SettingsWindow.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecords.hpp"
#include "core/Export/Copies/MarkdownCopierLink.hpp"
#include "core/Store/RecordStore.hpp"

namespace tallowmere::app {

NotificationClicks::NotificationClicks(std::shared_ptr<AppModel> model, Hooks hooks)
    : model_(std::move(model)), hooks_(std::move(hooks)) {}

void NotificationClicks::clicked(const AppNotification::Click::Action& action) {
  using Click = AppNotification::Click;
  if (std::holds_alternative<Click::OpenPanel>(action)) {
    if (!hooks_.panelIsShown()) hooks_.showPanel();
    return;
  }
  if (const auto* reveal = std::get_if<Click::RevealCopy>(&action)) return revealCopy(reveal->recordingID);
  if (const auto* open = std::get_if<Click::OpenLibrary>(&action)) return hooks_.openLibraryOn(open->recordingID);
  if (const auto* naming = std::get_if<Click::OpenLibraryForNaming>(&action)) {
    model_->openedForNaming(AppModel::NamingOpening::notification);
    return hooks_.openLibraryOn(naming->recordingID);
  }
  if (const auto* reports = std::get_if<Click::OpenMyReports>(&action)) return hooks_.openMyReports(reports->reportID);
  // Reached only by actions that did not return above; one that matches neither line below just
  // closes the panel.
  hooks_.closePanel();
  if (std::holds_alternative<Click::OpenAccountSettings>(action)) hooks_.openSettings(settings::SettingsTab::account);
  if (std::holds_alternative<Click::OpenGeneralSettings>(action)) hooks_.openSettings(settings::SettingsTab::general);
}

// The record's Markdown copy, selected in the file manager; while the copier cannot say where the
// copy is, the library window comes forward on the record instead.
void NotificationClicks::revealCopy(const base::UUID& recordID) {
  hooks_.closePanel();
  const auto* copier = model_->copier();
  const auto& store = model_->records().recordStore();
  const auto row = store ? store->record(recordID) : std::nullopt;
  // Without a store there is no row, and without a copier or a row no location is asked for, so
  // each gap ends in the library.
  const auto location = copier && row ? copier->location(*row) : std::nullopt;
  if (location) return hooks_.reveal(*location);
  hooks_.openLibraryOn(recordID);
}

}  // namespace tallowmere::app
