#pragma once

#include <filesystem>
#include <functional>

#include "base/Listeners.hpp"

namespace tallowmere {

class SetupPartHost;

// The recordings folder and the folder of Markdown copies the person chose, both kept as
// bookmarks, and the switch of the copies. One part of the setup model (`SetupModel::folders`),
// made with it and living as long; main thread only. Every change is written through to the
// settings at once and announced through the setup model's notifier.
class SetupFolders {
 public:
  // A folder the person chose, as far as its bookmark reaches.
  struct ChosenFolder {
    enum class Case { chosen, notChosen, unreachable };
    Case kind = Case::notChosen;
    std::filesystem::path folder;  // for `chosen`

    static ChosenFolder chosen(std::filesystem::path folder) { return {Case::chosen, std::move(folder)}; }
    static ChosenFolder notChosen() { return {}; }
    static ChosenFolder unreachable() { return {Case::unreachable, {}}; }
    bool operator==(const ChosenFolder&) const = default;
  };

  // The answer of `setMarkdownCopy`.
  enum class CopySwitch { done, needsFolder };

  // Reads the copy switch and resolves both folders.
  explicit SetupFolders(SetupPartHost& setup);
  SetupFolders(const SetupFolders&) = delete;
  SetupFolders& operator=(const SetupFolders&) = delete;

  // Told when the person switches the Markdown copies on.
  base::Listeners<> markdownCopySwitchedOn;

  std::filesystem::path ownRecordingsFolder() const;
  const ChosenFolder& transcriptsFolder() const { return transcriptsFolder_; }
  const ChosenFolder& recordingsFolder() const { return recordingsFolder_; }
  bool copyFolderRefused() const { return copyFolderRefused_; }
  bool markdownCopyOn() const { return markdownCopyOn_; }
  // Resolves both folders again, renewing stale bookmarks; announces both either way.
  void refreshFolders();
  // False when the folder lies inside the recordings (then `copyFolderRefused`) or cannot be kept.
  bool chooseCopyFolder(const std::filesystem::path& folder);
  void chooseRecordingsFolder(const std::filesystem::path& folder);
  // True for the recordings folders (own, chosen, earlier), the data folder and what lies below them.
  bool isInsideRecordings(const std::filesystem::path& path) const;
  CopySwitch setMarkdownCopy(bool on);
  // Settings from before the copy switch existed had copies whenever a copy folder was chosen.
  void migrateMarkdownCopyIfNeeded();

 private:
  ChosenFolder resolvedCopyFolder();
  ChosenFolder resolvedRecordingsFolder();

  SetupPartHost& setup_;
  ChosenFolder transcriptsFolder_;
  ChosenFolder recordingsFolder_;
  bool copyFolderRefused_ = false;
  bool markdownCopyOn_ = false;
};

}  // namespace tallowmere
