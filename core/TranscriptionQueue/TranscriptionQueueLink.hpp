#pragma once

#include <optional>
#include <set>
#include <vector>

#include "base/UUID.hpp"
#include "core/Transcription/TranscriptionProgress.hpp"

namespace tallowmere {

struct RecordingScan;

// What the application model asks of the transcription queue. The queue itself is made by the
// transcription subsystem; until it is there the model holds `NoTranscriptionQueue`, which never
// runs anything and so never reports a record as being transcribed.
class TranscriptionQueueLink {
 public:
  virtual ~TranscriptionQueueLink() = default;
  // Starts a run, or notes the kick while one is going; returns at once.
  virtual void kick() = 0;
  // A kick with a scan taken just before it that read every changed record's documents (it left
  // none unread): the run's first turn picks from it rather than scanning the folders again.
  virtual void kickWith(const RecordingScan& scan) {
    (void)scan;
    kick();
  }
  // While the store takes in records whose documents it has not read yet (a first launch's
  // library), the queue's turns look only at the few records their scans read and leave the rest
  // to the store, which reads them one at a time; the kick that follows looks at them all.
  virtual void leaveUnreadToTheStore(bool leave) { (void)leave; }
  // A kick after the person's transcription setup changed: records whose failure left them as
  // they were are tried again too.
  virtual void setupChanged() = 0;
  // Puts every failed transcription back in progress and runs again.
  virtual void retry() = 0;
  // The same for one record.
  virtual void retry(const base::UUID& recordID) = 0;
  // Ends any work on the record and returns once nothing of it touches the record's folder.
  virtual void stopWorkOn(const base::UUID& recordID) = 0;
  // The records a merge is reading and moving: none of them is taken up until released, however
  // often held. A release kicks a run, for a record that waited meanwhile.
  virtual void holdOff(const std::vector<base::UUID>& recordIDs) = 0;
  virtual void releaseHoldOff(const std::vector<base::UUID>& recordIDs) = 0;
  virtual bool isTranscribing() const = 0;
  // The record being transcribed now.
  virtual std::optional<base::UUID> active() const = 0;
  // How far the active record is, when the queue knows.
  virtual std::optional<TranscriptionProgress> progress() const = 0;
  // The records whose transcript could not be written.
  virtual std::set<base::UUID> saveFailures() const = 0;
};

// A queue with nothing running: kicks and retries are counted and nothing else happens.
class NoTranscriptionQueue final : public TranscriptionQueueLink {
 public:
  void kick() override { ++kicks; }
  void setupChanged() override { ++kicks; }
  void retry() override { retried.emplace_back(std::nullopt); }
  void retry(const base::UUID& recordID) override { retried.emplace_back(recordID); }
  void stopWorkOn(const base::UUID&) override {}
  void holdOff(const std::vector<base::UUID>&) override {}
  void releaseHoldOff(const std::vector<base::UUID>&) override {}
  bool isTranscribing() const override { return false; }
  std::optional<base::UUID> active() const override { return std::nullopt; }
  std::optional<TranscriptionProgress> progress() const override { return std::nullopt; }
  std::set<base::UUID> saveFailures() const override { return {}; }

  int kicks = 0;
  std::vector<std::optional<base::UUID>> retried;
};

}  // namespace tallowmere
