#pragma once

#include <cstdint>
#include <memory>

#include "core/Settings/KeyValueStore.hpp"
#include "core/Settings/SettingsKey.hpp"

namespace tallowmere {

class RecordingSettings;
class TranscriptionSettings;
class LibrarySettings;
class AccountSettings;
class WindowSettings;
class LaunchSettings;
class UpdateSettings;

// The typed face of the person's stored choices: one property per key, each with a fixed type,
// default and stored form, in groups by concern (settings.recording().microphoneOn()); a caller
// includes the header of each group it reads. Reading never fails (anything unreadable reads as
// the default); writing an absent value removes the key. Nothing is cached here: copies and groups
// share the store, and the store answers from memory.
class Settings {
 public:
  static constexpr std::int64_t currentVersion = 19;

  // Performs the version step, which may write "settingsVersion" and nothing else.
  explicit Settings(std::shared_ptr<KeyValueStore> store);

  const std::shared_ptr<KeyValueStore>& store() const { return store_; }
  // The stored settings version, or the current one when none is stored.
  std::int64_t version() const;
  bool wereWrittenByANewerBuild() const { return newerBuild_; }
  bool needsMarkdownCopyMigration() const { return markdownCopyMigration_; }

  // Removes every key, "settingsVersion" included, so that the next Settings starts afresh.
  static void eraseAll(KeyValueStore& store);

  // Microphone, the computer's audio, screen, camera, the maximum length, the recordings folders.
  RecordingSettings recording() const;
  // The engine, the route to the outside service and its key's state, the person's name.
  TranscriptionSettings transcription() const;
  // The library window's panes and headings, export, the Markdown copies.
  LibrarySettings library() const;
  // Sync, the recordings question, approvals, the reports notified.
  AccountSettings account() const;
  // The places of the meeting and library windows and the meeting window's sections.
  WindowSettings windows() const;
  // The first launch, the login item, the daily state's day.
  LaunchSettings launch() const;
  // Software updates: on or off, channel, builds, notice, last check.
  UpdateSettings updates() const;

 private:
  std::shared_ptr<KeyValueStore> store_;
  bool newerBuild_ = false;
  bool markdownCopyMigration_ = false;
};

}  // namespace tallowmere
