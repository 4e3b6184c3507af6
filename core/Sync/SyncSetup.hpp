#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/Clock.hpp"
#include "base/Locked.hpp"
#include "base/UUID.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/AccountModel/SyncLooks.hpp"
#include "core/AccountModel/SyncStatus.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Service/ServiceClient.hpp"
#include "packages/formats/Timestamp.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

class DeletionLimiter;
class FileFactsCache;
class OwnWrites;
class RecordFileApplier;
class ServiceReached;
class SharingSeals;
class RecordStore;
class SyncPasses;
class SyncSleeper;
class TranscriptStore;
class Trash;

// What both sync actors are given. The application builds one for the signed-in account; the
// shared objects (journal, status cell, caches) are the same for every copy.
struct SyncSetup {
  // Runs `body` with a valid access token of the account and passes its failure on.
  using Body = std::function<ServiceDone(const std::string& accessToken)>;
  using Authorize = std::function<ServiceDone(const Body& body)>;

  std::shared_ptr<RecordStore> store;
  std::filesystem::path newRecordsFolder;  // where folders of records first seen from the service go
  std::shared_ptr<ServiceClient> service;
  base::UUID accountID;
  AccountKey accountKey;
  base::UUID deviceID;
  Authorize authorize;
  std::function<bool()> allowed;
  std::shared_ptr<Trash> trash;
  std::shared_ptr<marlowgate::Log> log;
  std::shared_ptr<const base::Clock> clock;
  std::function<void(const TallowmereEvent&)> record = [](const TallowmereEvent&) {};
  std::function<void(const SyncStatus&)> status = [](const SyncStatus&) {};
  std::shared_ptr<SyncSleeper> sleeper;  // the real one sleeps on the clock that counts through sleep
  std::function<std::set<base::UUID>()> held = [] { return std::set<base::UUID>{}; };
  std::optional<std::filesystem::path> downloadedRecordings;
  std::function<void()> recordsSent = [] {};
  // Told by the record loop after each pass that went through; the recording-file loop listens.
  std::shared_ptr<ServiceReached> serviceReached;
  std::shared_ptr<base::Locked<std::optional<SyncStatus>>> recordingsSending =
      std::make_shared<base::Locked<std::optional<SyncStatus>>>();
  // What the record loop last said; none before its first word.
  std::shared_ptr<base::Locked<std::optional<SyncStatus>>> recordsShown =
      std::make_shared<base::Locked<std::optional<SyncStatus>>>();
  // This computer's version of a record lost to another computer's, and was kept aside: as a
  // conflict copy beside a newer edit, or in the Trash with a record deleted elsewhere.
  std::function<void(const base::UUID& recordID, bool deletedElsewhere)> editKeptAside = [](const base::UUID&, bool) {};
  // The record loop's looks at the service, for the account views.
  std::function<void(const SyncLooks&)> looks = [](const SyncLooks&) {};
  double pollSeconds = 300;
  double debounceSeconds = 2;
  // How long the record loop asks the service to hold its long poll of the account's changes, so
  // that another computer's change starts a pass at once; 0: no long poll, the poll alone paces.
  std::int64_t changeWaitSeconds = 25;
  // The pauses of that long poll after a failure; the real one sleeps as `sleeper` does.
  std::shared_ptr<SyncSleeper> changeWatchSleeper;
  std::function<double()> random;  // uniform in [0, 1) when not given
  std::shared_ptr<SyncPasses> passes;
  std::shared_ptr<FileFactsCache> files;
  std::shared_ptr<DeletionLimiter> deletionLimiter;  // the application's one, shared with sharing
  // The sharing side's deletion sealer, made afresh for each exchange.
  std::function<std::shared_ptr<SharingSeals>()> sealer;
  // Received documents go through these: the paths the folder watch must ignore, the reader of
  // transcripts, and the applier that brings a written document into the store at once.
  std::shared_ptr<OwnWrites> ownWrites;
  std::shared_ptr<const TranscriptStore> transcripts;
  std::shared_ptr<RecordFileApplier> applier;

  // The status of both loops through `status`: the record loop's word is kept, and shown unless
  // it is up to date while recording files are still on their way.
  void showRecords(const SyncStatus& shown) const;
  // The recording-file loop's word is shown unless the record loop is syncing or waiting: files
  // that are all sent never hide records that are not.
  void showRecordings(const SyncStatus& shown) const;

  // The clock's present moment at the local zone's offset: every moment sync writes.
  marlowgate::Timestamp now() const;
  // Fills what was not given: a sleeper, a random draw, a journal, a facts cache, a limiter, the
  // word of the record loop's passes, and the sealer that seals for no partner.
  void fillDefaults();
};

}  // namespace tallowmere
