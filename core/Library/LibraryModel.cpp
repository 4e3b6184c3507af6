/*
 * Builds the model behind the library window and carries out what has to happen when its open
 * record changes or the window is shown or closed. `make` constructs the model with its parts,
 * which reach each other through it, and then adds the drops. The constructor's order matters: a
 * part must exist before stored settings or callbacks are put into it. Closing the window ends
 * playback and pending work but keeps the model, so playheads survive until the next showing.
 */
#include "core/Library/LibraryModel.hpp"

#include "core/Capture/SessionClock.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Library/Media/LibraryDrops.hpp"
#include "core/Naming/VoiceStates.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/Settings.hpp"

namespace tallowmere {

namespace {
constexpr std::string_view splitFramesPrefix = "NSSplitView Subview Frames ";
}

std::string LibraryModel::splitFramesKey(std::string_view autosaveName) {
  return std::string(splitFramesPrefix) + std::string(autosaveName);
}

// A suffix is required: the key for "library.split.a" matches, while those for "library.split" and
// "library.split." don't.
bool LibraryModel::isTestRunSplitKey(std::string_view key) {
  std::string prefix = splitFramesKey(splitAutosaveName) + ".";
  return key.size() > prefix.size() && key.starts_with(prefix);
}

// The drops are made only once a shared_ptr owns the model; inside the constructor
// weak_from_this() would still be empty.
std::shared_ptr<LibraryModel> LibraryModel::make(std::shared_ptr<LibraryApp> app) {
  std::shared_ptr<LibraryModel> model(new LibraryModel(std::move(app)));
  model->media_->drops = std::make_shared<LibraryDrops>(*model);
  return model;
}

// `notifier_` is declared before `app_`, so it reads the main queue before `app` is moved from.
// Swapping the two fields would dereference an empty pointer.
LibraryModel::LibraryModel(std::shared_ptr<LibraryApp> app) : notifier_(app->mainQueue()), app_(std::move(app)) {
  LibraryPartHost& host = *this;
  records_ = std::make_unique<LibraryRecords>(*this, host);
  openRecord_ = std::make_unique<LibraryOpenRecord>(*this, host);
  lines_ = std::make_unique<LibraryLines>(*this, host);
  // The view settings, through the fields' own setters; nothing else is read or started here.
  Settings stored = settings();
  records_->showsDayHeadings.set(stored.library().showDayHeadings());
  lines_->lanesExpanded.set(stored.library().speakerLanesExpanded());
  videoPaneProportion.set(stored.library().videoPaneHeight());
  factsPaneShown.set(stored.library().factsPaneShown());
  factsPaneView.set(stored.library().factsPaneView());
  videoPaneHidden.set(stored.library().videoPaneHidden());
  naming_ = std::make_unique<LibraryNaming>(*this, host);
  namingField_ = std::make_unique<LibraryNamingField>(*this, host);
  sharing_ = std::make_unique<LibrarySharing>(*this, host);
  output_ = std::make_unique<LibraryOutput>(*this, host);
  media_ = std::make_unique<LibraryMedia>(*this, host);
  // Runs each time lines need their voice states, so it reads the naming context afresh; without
  // one, VoiceStates gets null.
  lines_->withStates = [this](std::vector<DisplayLine> lines) {
    const auto& context = naming_->context();
    return VoiceStates::withStates(context ? &*context : nullptr, std::move(lines));
  };
}

// Defined here because the unique_ptr fields need the parts' complete types, which the header only
// declares.
LibraryModel::~LibraryModel() = default;

Settings LibraryModel::settings() const { return app_->environment().settings; }

Timestamp LibraryModel::now() const { return Timestamp::inLocalZone(app_->environment().clock->wallTime()); }

void LibraryModel::setOpen(std::optional<OpenRecord> record) {
  // Both ids are taken before `record` is moved. Setting the same record again with new contents
  // keeps a pending play request; going from one record to another, or to none, drops it.
  std::optional<base::UUID> before = open_->has_value() ? std::optional((*open_)->id) : std::nullopt;
  std::optional<base::UUID> after = record ? std::optional(record->id) : std::nullopt;
  open_.set(std::move(record));
  if (before != after) {
    openRecord_->playWhenFetched.set(false);
    openRecord_->playFetchStopped.set(false);
  }
}

void LibraryModel::windowOpened(bool byLaunch) {
  app_->environment().record(LibraryUsageEvents::libraryOpened(byLaunch));
  lines().syncPlayer();
}

void LibraryModel::windowClosed() {
  // The hold is emptied before its release runs, so a second close finds nothing to release.
  if (auto released = std::exchange(openRecord().hold, std::nullopt); released && released->release)
    released->release();
  output_->endMerges();
  LibraryPlayer& player = app_->player();
  // The position has to be read before `close`, while the player still has its record loaded.
  if (auto loaded = player.loadedRecordID()) lines().playheads[*loaded] = player.position();
  player.close();
}

}  // namespace tallowmere
