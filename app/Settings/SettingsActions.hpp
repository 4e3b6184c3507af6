#pragma once

#include <cstdint>
#include <functional>

namespace tallowmere::app::settings {

// What the general tab asks of the settings window; the tab never opens a chooser or touches a file.
struct SettingsActions {
  std::function<void(bool on)> setMarkdownCopy;
  std::function<void()> chooseCopyFolder;
  std::function<void()> chooseRecordingsFolder;
  std::function<void()> saveDiagnostics;
  std::function<void()> openAcknowledgements;
  // Both answer on the main thread; the measuring and removing run off it.
  std::function<void(std::function<void(std::int64_t bytes)>)> downloadedBytes;
  std::function<void(std::function<void(std::int64_t freed)>)> removeDownloaded;
  // Whether the program opens at log-in, as the desktop last said, and the person's switch of it.
  std::function<bool()> opensAtLogin;
  std::function<void()> switchOpenAtLogin;
  std::function<bool()> openAtLoginCanSwitchOn;
};

// What the privacy tab asks of the settings window.
struct PrivacyActions {
  std::function<void(bool on)> setUsage;
  std::function<void()> openPolicy;
  std::function<void()> openTerms;
  std::function<void()> deleteAllData;
};

}  // namespace tallowmere::app::settings
