// The setup model's recordings folder, Markdown-copy folder and copy switch.
#include "core/App/SetupFolders.hpp"

#include <system_error>

#include "core/App/SetupModel.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Recordings/FolderAccess.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/RecordingSettings.hpp"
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
  // Where the disk cannot be asked, the path is tidied as text alone: dots go, symbolic links stay
  // unresolved.
  if (error) resolved = std::filesystem::absolute(path).lexically_normal();
  // A slash at the end would keep one folder from equalling itself: "/a/b/" becomes "/a/b", while
  // "/" alone stays.
  auto text = resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return NameText::composed(text);
}

bool isAtOrBelow(const std::string& path, const std::string& root) {
  if (path == root) return true;
  // The slash closes the last name, so that "/a/bc" does not count as below "/a/b"; the root "/"
  // has its slash already.
  auto prefix = root.ends_with('/') ? root : root + "/";
  return path.starts_with(prefix);
}

}  // namespace

SetupFolders::SetupFolders(SetupPartHost& setup) : setup_(setup) {
  markdownCopyOn_ = setup_.partEnvironment().settings.library().markdownCopyOn();
  // This calls changed() on the host while the host is still being built, so the host makes this
  // part only once its environment and notifier exist.
  refreshFolders();
}

std::filesystem::path SetupFolders::ownRecordingsFolder() const { return setup_.partEnvironment().recordingsFolder(); }

void SetupFolders::refreshFolders() {
  auto copyFolder = resolvedCopyFolder();
  auto recordings = resolvedRecordingsFolder();
  if (copyFolder != transcriptsFolder_) transcriptsFolder_ = std::move(copyFolder);
  if (recordings != recordingsFolder_) recordingsFolder_ = std::move(recordings);
  setup_.changed();
}

SetupFolders::ChosenFolder SetupFolders::resolvedCopyFolder() {
  auto& settings = setup_.partEnvironment().settings;
  auto bookmark = settings.library().transcriptsFolderBookmark();
  if (!bookmark) return ChosenFolder::notChosen();
  // A renewed bookmark is stored before it is resolved, so that later reads start from the fresh
  // one.
  if (auto renewed = setup_.partEnvironment().files.folders->renewed(*bookmark))
    settings.library().setTranscriptsFolderBookmark(renewed);
  // Read back from the settings, with the bookmark from the start as the fallback when they give
  // none.
  auto current = settings.library().transcriptsFolderBookmark().value_or(*bookmark);
  if (auto folder = setup_.partEnvironment().files.folders->resolve(current)) return ChosenFolder::chosen(*folder);
  // The bookmark stays in the settings, so a later refreshFolders can still find the folder.
  return ChosenFolder::unreachable();
}

SetupFolders::ChosenFolder SetupFolders::resolvedRecordingsFolder() {
  auto& settings = setup_.partEnvironment().settings;
  auto entries = settings.recording().recordingFolders();
  bool renewedAny = false;
  // Every entry is renewed, not just the current one, because isInsideRecordings resolves the
  // others too; the list is then written back once.
  for (auto& entry : entries) {
    if (auto renewed = setup_.partEnvironment().files.folders->renewed(entry.bookmark)) {
      entry.bookmark = std::move(*renewed);
      renewedAny = true;
    }
  }
  if (renewedAny) settings.recording().setRecordingFolders(entries);
  for (const auto& entry : entries) {
    if (entry.role != RecordingFolderBookmark::Role::current) continue;
    if (auto folder = setup_.partEnvironment().files.folders->resolve(entry.bookmark))
      return ChosenFolder::chosen(*folder);
    // The first entry with the current role decides: when it does not resolve, no other folder
    // stands in for it.
    return ChosenFolder::unreachable();
  }
  return ChosenFolder::notChosen();
}

bool SetupFolders::isInsideRecordings(const std::filesystem::path& path) const {
  // An entry whose bookmark does not resolve adds no root; the own folder and the data folder are
  // compared regardless.
  std::vector<Path> roots{ownRecordingsFolder(), setup_.partEnvironment().dataFolder};
  for (const auto& entry : setup_.partEnvironment().settings.recording().recordingFolders())
    if (auto folder = setup_.partEnvironment().files.folders->resolve(entry.bookmark)) roots.push_back(*folder);
  auto candidate = comparable(path);
  for (const auto& root : roots)
    if (isAtOrBelow(candidate, comparable(root))) return true;
  return false;
}

bool SetupFolders::chooseCopyFolder(const std::filesystem::path& folder) {
  if (isInsideRecordings(folder)) {
    // The settings keep the earlier copy folder, and the flag stays up until a folder is accepted.
    copyFolderRefused_ = true;
    setup_.changed();
    return false;
  }
  auto bookmark = setup_.partEnvironment().files.folders->makeBookmark(folder);
  if (!bookmark) return false;
  copyFolderRefused_ = false;
  setup_.partEnvironment().settings.library().setTranscriptsFolderBookmark(bookmark);
  // This reads the new bookmark back and announces the lowered flag along with the folder.
  refreshFolders();
  setup_.settingChanged(usage::ChangedSetting::transcriptsFolder);
  return true;
}

void SetupFolders::chooseRecordingsFolder(const std::filesystem::path& folder) {
  // The store takes the process-wide folders lock for the change of the list.
  setup_.recordingStore().choose(folder);
  // The store changed the list in the settings, so both folders are read from there again.
  refreshFolders();
  setup_.settingChanged(usage::ChangedSetting::recordingsFolder);
}

// With needsFolder nothing has changed, so the caller can have a folder chosen and ask again.
SetupFolders::CopySwitch SetupFolders::setMarkdownCopy(bool on) {
  if (on == markdownCopyOn_) return CopySwitch::done;
  // Only a stored bookmark counts here, not whether it still resolves: an unreachable folder
  // may come back, and the writer of the copies says so when it cannot write.
  if (on && !setup_.partEnvironment().settings.library().transcriptsFolderBookmark()) return CopySwitch::needsFolder;
  // Field and settings are both on before markdownCopySwitchedOn runs, so its listeners find the
  // switch as told.
  markdownCopyOn_ = on;
  setup_.partEnvironment().settings.library().setMarkdownCopyOn(on);
  setup_.changed();
  setup_.settingChanged(usage::ChangedSetting::markdownCopySwitch);
  if (on) markdownCopySwitchedOn.notify();
  return CopySwitch::done;
}

void SetupFolders::migrateMarkdownCopyIfNeeded() {
  auto& settings = setup_.partEnvironment().settings;
  // Once the switch is on, a repeated call ends here. The change is neither logged nor told to
  // markdownCopySwitchedOn, since the person switched nothing.
  if (!settings.needsMarkdownCopyMigration() || settings.library().markdownCopyOn()) return;
  settings.library().setMarkdownCopyOn(true);
  markdownCopyOn_ = true;
  setup_.changed();
}

}  // namespace tallowmere
