/*
 * Wires a sync engine to Bob's store, account key and session token, with the service client left
 * to the caller. The engine, the transcript store and the file applier share one own-writes object
 * and the world's clock. The world must outlive this object, since its log appends to the world's
 * own lines.
 */
#pragma once

// Bob's record sync in a receiving world, over the client given: what brings a claimed share
// into his library, and what it writes the library with.

#include <filesystem>
#include <memory>
#include <utility>

#include "base/FileLocks.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Recordings/SystemTrash.hpp"
#include "core/Shares/tests/ReceivingFixture.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Sync/SyncSetup.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere::receivingtest {

class ReceivingRecordSync {
 public:
  ReceivingRecordSync(ReceivingWorld& world, std::shared_ptr<ServiceClient> client) {
    const auto& clock = world.clock;
    ownWrites_ = std::make_shared<OwnWrites>(*clock);
    transcripts_ = std::make_shared<TranscriptStore>(*ownWrites_, *clock, locks_);
    applier_ = std::make_shared<RecordFileApplier>(world.store, *ownWrites_, clock, *transcripts_);
    trash_ = std::make_shared<SystemTrash>(world.folder.path() / "Trash", [clock] { return clock->now(); });
    SyncSetup setup;
    setup.store = world.store;
    // The folder under which putOwnRecord and putReceivedRecord also place their records.
    setup.newRecordsFolder = world.folder.path() / "Recordings";
    setup.service = std::move(client);
    setup.accountID = world.bob.id;
    setup.accountKey = world.bob.key;
    setup.deviceID = tallowmere::testing::storeDevice;
    setup.authorize = [token = world.bob.token](const SyncSetup::Body& body) { return body(token); };
    // The world's syncOn is not consulted here, so setting it to false leaves this answer true.
    setup.allowed = [] { return true; };
    setup.trash = trash_;
    setup.log = world.lines.log();
    setup.clock = clock;
    setup.ownWrites = ownWrites_;
    setup.transcripts = transcripts_;
    setup.applier = applier_;
    engine_ = std::make_unique<SyncEngine>(setup);
  }

  SyncEngine& engine() { return *engine_; }

 private:
  std::shared_ptr<OwnWrites> ownWrites_;
  // Declared before the transcript store built with it, so it is destroyed after this class's
  // pointer to that store.
  base::FileLocks locks_;
  std::shared_ptr<TranscriptStore> transcripts_;
  std::shared_ptr<RecordFileApplier> applier_;
  std::shared_ptr<SystemTrash> trash_;
  // Declared last so that it is destroyed first, while the locks still exist.
  std::unique_ptr<SyncEngine> engine_;
};

}  // namespace tallowmere::receivingtest
