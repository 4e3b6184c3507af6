/*
 * Settles merges that an earlier run left unfinished, in two passes over the recordings folders.
 * The first visits each holding folder, drops its half-made build and, by the manifest and the
 * store, either trashes the sources or sends them home. The second trashes the merged folders of
 * merges rolled back in full. It has to wait, because one merge can have holding folders in
 * several recordings folders.
 */
#include "core/Merge/MergeRecovery.hpp"

#include <algorithm>
#include <map>
#include <system_error>

#include "core/Formats/DetailsStore.hpp"
#include "core/Merge/MergeFolders.hpp"
#include "core/Merge/MergeManifest.hpp"
#include "core/Recordings/Trash.hpp"

namespace tallowmere {
namespace {

using Path = std::filesystem::path;
namespace files = base::files;

// What the first pass learns of one merge, gathered over all its holding folders.
struct RollingBack {
  MergeManifest manifest;
  bool stillAside = false;
};

// A link is never followed: only real folders inside the recordings folder are settled.
bool isRealFolder(const Path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::directory;
}

std::vector<std::string> asideNames(const Path& holding) {
  auto names = files::listFolder(holding).value_or(std::vector<std::string>{});
  std::erase_if(names, MergeFolders::isBookkeeping);
  return names;
}

bool isFinal(const MergeManifest& manifest, MergeLedger* ledger) {
  if (manifest.committed) return true;
  if (!ledger) return false;
  // A source the store has no row for counts as not retired, so in doubt the merge is rolled back
  // and the sources are kept.
  return std::ranges::all_of(manifest.sourceIDs,
                             [&](const base::UUID& id) { return ledger->isRetired(id).value_or(false); });
}

// The store follows a merge that is final on disk: sources it still shows live are retired.
void retireLive(const std::vector<base::UUID>& ids, MergeLedger& ledger) {
  std::vector<base::UUID> live;
  for (const auto& id : ids) {
    // Comparing the optional with false picks rows that exist and are live; an empty answer is not
    // equal to false and is passed over.
    if (ledger.isRetired(id) == false) live.push_back(id);
  }
  if (!live.empty()) ledger.retire(live);
}

void trashMerged(const MergeManifest& manifest, const std::vector<Path>& folders, Trash& trash) {
  for (const auto& folder : folders) {
    auto merged = folder / manifest.mergedFolderName;
    auto details = DetailsStore::read(merged);
    // The name alone is not enough: another record may have taken it, so the id in the details
    // must match too.
    if (details && details->id == manifest.mergedID && isRealFolder(merged)) (void)trash.trash(merged);
  }
}

}  // namespace

bool cleanUpMerges(const std::vector<Path>& folders, MergeLedger* ledger, Trash& trash) {
  bool found = false;
  std::map<base::UUID, RollingBack> rollingBack;
  for (const auto& folder : folders) {
    auto parent = folder / MergeFolders::holdingParentName;
    auto entries = files::listFolder(parent);
    if (!entries || !isRealFolder(parent)) continue;
    for (const auto& entry : *entries) {
      Path holding = parent / entry;
      if (!isRealFolder(holding)) continue;
      // Set for any real holding folder, even when nothing in it can be moved.
      found = true;
      (void)files::removeItem(holding / MergeFolders::buildingName);
      auto manifest = MergeManifest::read(holding / MergeManifest::fileName);
      // Without a readable manifest nobody can say whether the merge was final, so sources in the
      // folder stay where they are.
      if (!manifest) {
        MergeFolders::removeHoldingIfEmpty(holding);
        continue;
      }
      bool final = isFinal(*manifest, ledger);
      if (final && ledger) retireLive(manifest->sourceIDs, *ledger);
      for (const auto& name : asideNames(holding)) {
        if (final) {
          (void)trash.trash(holding / name);
        } else if (!files::exists(folder / name)) {
          (void)files::moveWithoutReplacing(holding / name, folder / name);
        }
      }
      if (!final) {
        // The folder's name is the merge id and ties its holding folders together. A name that is
        // no id gets a random key, so it is not mixed up with another merge.
        auto key = base::UUID::fromText(entry).value_or(base::UUID::random());
        auto& merge = rollingBack.try_emplace(key, RollingBack{*manifest, false}).first->second;
        // Listed again after the moves, so a source whose home was taken shows up here. One such
        // source in any folder keeps the merged record.
        merge.stillAside = merge.stillAside || !asideNames(holding).empty();
      }
      MergeFolders::removeHoldingIfEmpty(holding);
    }
  }
  for (const auto& [id, merge] : rollingBack) {
    if (!merge.stillAside) trashMerged(merge.manifest, folders, trash);
  }
  return found;
}

}  // namespace tallowmere
