/*
 * Erases the program's local data in one pass: recordings first, then its entries in the data
 * folder, the log-in item, settings and secrets. A step that fails does not stop the later ones.
 * The returned counts cover record folders and data folder entries.
 */
#include "core/App/LocalDataDeletion.hpp"

#include <algorithm>
#include <system_error>

#include "core/Diagnostics/CrashCollector.hpp"
#include "core/Diagnostics/CrashReportStore.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Recordings/Trash.hpp"
#include "core/Secrets/SecretAccount.hpp"
#include "core/Secrets/SecretStore.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace tallowmere::LocalDataDeletion {

namespace {

namespace fs = std::filesystem;

// Resolves links where it can, so two spellings of one place compare equal; on an error it only
// tidies the path's text.
fs::path normal(const fs::path& path) {
  std::error_code error;
  auto resolved = fs::weakly_canonical(path, error);
  return (error ? path.lexically_normal() : resolved).lexically_normal();
}

bool isRecording(const fs::path& folder, const std::vector<fs::path>& recordingsFolders) {
  std::error_code error;
  // `symlink_status` does not follow links, so a link to a folder is refused here.
  if (fs::is_symlink(fs::symlink_status(folder, error)) || !fs::is_directory(fs::symlink_status(folder, error)))
    return false;
  const auto details = fs::symlink_status(folder / DetailsStore::fileName, error);
  if (!fs::is_regular_file(details)) return false;
  // Only the direct parent counts: with a root /r, /r/a qualifies and /r/a/b does not.
  const auto parent = normal(folder).parent_path();
  return std::ranges::any_of(recordingsFolders, [&](const fs::path& root) { return normal(root) == parent; });
}

}  // namespace

bool isOwnDataFile(const std::string& name) {
  if (name == "kept-log.jsonl" || name == "event-queue.jsonl" || name == "Importing" || name == "report-drafts")
    return true;
  // Crash, hang and stall reports waiting to be sent, and what crashed runs left to collect.
  if (name == CrashReportStore::folderName || name == CrashCollector::folderName) return true;
  // A prefix match, unlike the exact names above: any entry whose name begins this way is removed.
  if (name.starts_with("record-store")) return true;
  return std::ranges::find(marlowgate::ConsentLedger::fileNames, name) != marlowgate::ConsentLedger::fileNames.end();
}

Leftovers deleteEverything(const AppEnvironment& environment, const std::vector<fs::path>& recordFolders,
                           const std::vector<fs::path>& recordingsFolders) {
  Leftovers left;
  for (const auto& folder : recordFolders) {
    std::error_code error;
    // A folder that is already gone is not a leftover.
    if (!fs::exists(fs::symlink_status(folder, error))) continue;
    if (!isRecording(folder, recordingsFolders)) continue;
    if (!environment.files.trash->trash(folder)) ++left.folders;
  }

  std::error_code error;
  // If the data folder cannot be opened, the error overload yields an empty range and the loop is
  // skipped.
  for (const auto& entry : fs::directory_iterator(environment.dataFolder, error)) {
    const auto name = entry.path().filename().string();
    if (!isOwnDataFile(name)) continue;
    // Read before the removal, while the entry still exists. A link to a folder counts as a file,
    // and `remove_all` deletes the link, not its target.
    const bool isFolder = entry.is_directory() && !entry.is_symlink();
    std::error_code removeError;
    fs::remove_all(entry.path(), removeError);
    // Adds one per top-level entry, however much remains inside it.
    if (removeError) ++(isFolder ? left.folders : left.files);
  }

  // Nothing of the program is left to start at the next log-in.
  if (environment.loginItem) (void)environment.loginItem->setOn(false);
  Settings::eraseAll(*environment.settings.store());
  for (auto account : base::allCases<SecretAccount>()) (void)environment.secrets->remove(account);
  return left;
}

}  // namespace tallowmere::LocalDataDeletion
