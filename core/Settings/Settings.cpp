/*
 * Opens the settings store, brings its version number up to date and hands out typed groups over
 * it. The constructor settles the version before the object can give out a group, and it keeps two
 * findings that later calls report. The groups and this object hold the same store, so a write
 * through one is seen by the others.
 */
#include "core/Settings/Settings.hpp"

#include <utility>

#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/LaunchSettings.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/RecordingSettings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Settings/UpdateSettings.hpp"
#include "core/Settings/WindowSettings.hpp"

namespace tallowmere {

namespace {

std::string_view keyText(SettingsKey key) { return base::toText(key); }

}  // namespace

Settings::Settings(std::shared_ptr<KeyValueStore> store) : store_(std::move(store)) {
  auto key = keyText(SettingsKey::settingsVersion);
  auto stored = store_->integer(key);
  if (!stored) {
    store_->setInteger(currentVersion, key);
  } else if (*stored > 4) {
    // Versions above 4 need no migration: 7 is raised to 19, 19 is left unwritten, and 20 stays 20
    // with the newer-build flag set, so the higher number is not lost.
    newerBuild_ = *stored > currentVersion;
    if (*stored < currentVersion) store_->setInteger(currentVersion, key);
  } else {
    // At version 4 or below, a saved folder bookmark without a stored Markdown switch calls for
    // migration. A stored false counts as a switch. Once 19 is written, a later Settings over this
    // store no longer reports it.
    markdownCopyMigration_ = store_->data(keyText(SettingsKey::transcriptsFolderBookmark)).has_value() &&
                             !store_->boolean(keyText(SettingsKey::markdownCopyOn)).has_value();
    store_->setInteger(currentVersion, key);
  }
}

std::int64_t Settings::version() const {
  return store_->integer(keyText(SettingsKey::settingsVersion)).value_or(currentVersion);
}

void Settings::eraseAll(KeyValueStore& store) {
  // Walks the enum's text table, so entries in the store under other names stay.
  for (auto key : base::allCases<SettingsKey>()) store.remove(keyText(key));
}

// Each call builds a new view that shares ownership of the store. That is why a const Settings can
// still lead to writes, and why a group may outlive the Settings it came from.
RecordingSettings Settings::recording() const { return RecordingSettings(store_); }
TranscriptionSettings Settings::transcription() const { return TranscriptionSettings(store_); }
LibrarySettings Settings::library() const { return LibrarySettings(store_); }
AccountSettings Settings::account() const { return AccountSettings(store_); }
WindowSettings Settings::windows() const { return WindowSettings(store_); }
LaunchSettings Settings::launch() const { return LaunchSettings(store_); }
UpdateSettings Settings::updates() const { return UpdateSettings(store_); }

}  // namespace tallowmere
