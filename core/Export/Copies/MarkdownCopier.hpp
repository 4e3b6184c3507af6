#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/QueueDeclarations.hpp"
#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "core/Events/EventWords.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Export/Copies/MarkdownCopierLink.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Store/Rows/RecordRow.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

class FolderAccess;
class Notifier;
class SessionClock;
class TranscriptStore;

// Why a copy was written: the events' own list.
using CopyReason = usage::CopyReason;

// Keeps one Markdown file per finished transcript in the folder the person chose, and keeps it
// current: a first copy as soon as a transcript is complete, a rewrite a few seconds after the
// person stops editing a record, a new name when the title changed, waiting while the folder is
// unreachable, and nothing more once the person moved or deleted the copy. What it knows of each
// copy lives in the record's row of the record store.
//
// Every call returns at once: the files are read and written on the copier's own queue
// ("app.tallowmere.markdown-copies"), never on the main thread. Edits of one record within
// `coalesceSeconds` make one rewrite; a title change anywhere in such a burst still gives the copy
// its new name.
class MarkdownCopier final : public MarkdownCopierLink {
 public:
  static constexpr double coalesceSeconds = 3;
  // Runs `work` once after `seconds`, on any thread.
  using Schedule = std::function<void(double seconds, std::function<void()> work)>;

  struct Parts {
    std::shared_ptr<RecordStore> store;
    std::shared_ptr<KeyValueStore> settings;
    std::shared_ptr<FolderAccess> folders;
    std::shared_ptr<marlowgate::Log> log;
    std::shared_ptr<const SessionClock> clock;
    std::function<RecordingStore::FolderAccessHold(const std::filesystem::path&)> holdAccess;
    std::function<void(const TallowmereEvent&)> record;
    std::shared_ptr<Notifier> notifier;
    std::shared_ptr<const TranscriptStore> transcripts;
    base::MainQueue* mainQueue = nullptr;  // where notifications are shown
    Schedule schedule;                     // none: the copier's own queue waits
  };

  explicit MarkdownCopier(Parts parts);
  ~MarkdownCopier() override;

  void recordEdited(const base::UUID& recordID, RecordStore::Edit edit) override;
  void retryWaiting() override;
  void writeHeldCopies() override;
  // Performs every coalesced rewrite now and returns when they are written.
  void flush() override;
  // Returns once every call made before has been carried out (the coalesced rewrites still wait).
  void waitUntilIdle();

  // The display name of the folder holding the record's copy (or of the chosen folder).
  std::optional<std::string> folderName(const RecordRow& row) const override;
  // The copy's file when it is written and present.
  std::optional<std::filesystem::path> location(const RecordRow& row) const override;

  // Whether `name` is `base`'s own file name, with or without a number in parentheses.
  static bool isForm(const std::string& name, const std::string& base);

 private:
  struct Pending {
    CopyReason reason = CopyReason::completed;
    bool renameOwed = false;  // a title change was part of the burst
    std::uint64_t generation = 0;
  };
  struct Input;

  // All on the copier's queue.
  void edited(const base::UUID& recordID, RecordStore::Edit edit);
  void schedule(const base::UUID& recordID, CopyReason reason, bool titleChanged);
  void fire(const base::UUID& recordID, std::uint64_t generation);
  void writeNew(const RecordRow& row, CopyReason reason);
  void rewrite(const base::UUID& recordID, CopyReason reason, bool renameOwed);
  std::optional<Input> input(const RecordRow& row) const;
  void becomeWaiting(const RecordRow& row, ErrorCode code, CopyReason reason, Timestamp now);
  void recordOutcome(CopyReason reason, usage::CopyOutcome outcome);
  bool copiesOn() const;
  Timestamp now() const;

  Parts parts_;
  Settings settings_;
  std::map<base::UUID, Pending> pending_;
  std::uint64_t generations_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  base::SerialQueue queue_{"app.tallowmere.markdown-copies"};  // last: it ends first
};

}  // namespace tallowmere
