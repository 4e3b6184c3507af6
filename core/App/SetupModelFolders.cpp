// The setup model's recordings folder, Markdown-copy folder and copy switch.

#include <system_error>

#include "core/App/SetupModel.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Recordings/FolderAccess.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Transcript/NameText.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using Path = std::filesystem::path;

// A path as the containment rule compares it: absolute, without "." and "..", symbolic links
// resolved as far as the path exists, and in canonical composed Unicode so that a name typed
// with a combining accent matches the same name stored precomposed.
std::string comparable(const Path& path) {
  std::error_code error;
  auto resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  if (error) resolved = std::filesystem::absolute(path).lexically_normal();
  auto text = resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return NameText::composed(text);
}

bool isAtOrBelow(const std::string& path, const std::string& root) {
  if (path == root) return true;
  auto prefix = root.ends_with('/') ? root : root + "/";
  return path.starts_with(prefix);
}

}  // namespace

void SetupModel::refreshFolders() {
  auto copyFolder = resolvedCopyFolder();
  auto recordings = resolvedRecordingsFolder();
  if (copyFolder != transcriptsFolder_) transcriptsFolder_ = std::move(copyFolder);
  if (recordings != recordingsFolder_) recordingsFolder_ = std::move(recordings);
  changed();
}

SetupModel::ChosenFolder SetupModel::resolvedCopyFolder() {
  auto& settings = environment_.settings;
  auto bookmark = settings.transcriptsFolderBookmark();
  if (!bookmark) return ChosenFolder::notChosen();
  if (auto renewed = environment_.folders->renewed(*bookmark)) settings.setTranscriptsFolderBookmark(renewed);
  auto current = settings.transcriptsFolderBookmark().value_or(*bookmark);
  if (auto folder = environment_.folders->resolve(current)) return ChosenFolder::chosen(*folder);
  return ChosenFolder::unreachable();
}

SetupModel::ChosenFolder SetupModel::resolvedRecordingsFolder() {
  auto& settings = environment_.settings;
  auto entries = settings.recordingFolders();
  bool renewedAny = false;
  for (auto& entry : entries) {
    if (auto renewed = environment_.folders->renewed(entry.bookmark)) {
      entry.bookmark = std::move(*renewed);
      renewedAny = true;
    }
  }
  if (renewedAny) settings.setRecordingFolders(entries);
  for (const auto& entry : entries) {
    if (entry.role != RecordingFolderBookmark::Role::current) continue;
    if (auto folder = environment_.folders->resolve(entry.bookmark)) return ChosenFolder::chosen(*folder);
    return ChosenFolder::unreachable();
  }
  return ChosenFolder::notChosen();
}

bool SetupModel::isInsideRecordings(const std::filesystem::path& path) const {
  std::vector<Path> roots{ownRecordingsFolder(), environment_.dataFolder};
  for (const auto& entry : environment_.settings.recordingFolders())
    if (auto folder = environment_.folders->resolve(entry.bookmark)) roots.push_back(*folder);
  auto candidate = comparable(path);
  for (const auto& root : roots)
    if (isAtOrBelow(candidate, comparable(root))) return true;
  return false;
}

bool SetupModel::chooseCopyFolder(const std::filesystem::path& folder) {
  if (isInsideRecordings(folder)) {
    copyFolderRefused_ = true;
    changed();
    return false;
  }
  auto bookmark = environment_.folders->makeBookmark(folder);
  if (!bookmark) return false;
  copyFolderRefused_ = false;
  environment_.settings.setTranscriptsFolderBookmark(bookmark);
  refreshFolders();
  settingChanged(usage::ChangedSetting::transcriptsFolder);
  return true;
}

void SetupModel::chooseRecordingsFolder(const std::filesystem::path& folder) {
  // The store takes the process-wide folders lock for the change of the list.
  store_->choose(folder);
  refreshFolders();
  settingChanged(usage::ChangedSetting::recordingsFolder);
}

SetupModel::CopySwitch SetupModel::setMarkdownCopy(bool on) {
  if (on == markdownCopyOn_) return CopySwitch::done;
  // Only a stored bookmark counts here, not whether it still resolves: an unreachable folder
  // may come back, and the writer of the copies says so when it cannot write.
  if (on && !environment_.settings.transcriptsFolderBookmark()) return CopySwitch::needsFolder;
  markdownCopyOn_ = on;
  environment_.settings.setMarkdownCopyOn(on);
  changed();
  settingChanged(usage::ChangedSetting::markdownCopySwitch);
  if (on) markdownCopySwitchedOn();
  return CopySwitch::done;
}

void SetupModel::migrateMarkdownCopyIfNeeded() {
  auto& settings = environment_.settings;
  if (!settings.needsMarkdownCopyMigration() || settings.markdownCopyOn()) return;
  settings.setMarkdownCopyOn(true);
  markdownCopyOn_ = true;
  changed();
}

}  // namespace tallowmere
