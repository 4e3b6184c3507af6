#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/FileLocks.hpp"
#include "base/UUID.hpp"
#include "core/Transcript/TranscriptionResult.hpp"
#include "packages/formats/FormatFailure.hpp"

namespace tallowmere {

// Reads and changes the working result ("transcription.json") of one folder. Every change is a
// read-modify-write under the file's lock from the `base::FileLocks` the stores share, and a change
// starts from the file as it is on disk, so two writers of one folder never lose each other's
// change, whichever path (a link, a relative one) each reaches the folder by.
class ResultStore {
 public:
  static constexpr const char* fileName = "transcription.json";
  static constexpr const char* voicesFolder = "voices";  // the voices' sample clips
  static constexpr const char* partsFolder = "engine";   // the engine's converted audio parts

  // Told of every successful write, with the written result and the folder (not the file); called
  // on the writing thread while the folder's lock is held.
  using OnWrite = std::function<void(const TranscriptionResult&, const std::filesystem::path&)>;
  using Change = std::function<void(TranscriptionResult&)>;

  // Reads the folder's result once; a missing or unreadable file gives a store without a result.
  ResultStore(base::FileLocks& locks, std::filesystem::path folder, base::UUID userID, OnWrite onWrite);
  ResultStore(const ResultStore&) = delete;
  ResultStore& operator=(const ResultStore&) = delete;

  // The folder's result as the file holds it now, for readers that change nothing: the file is
  // only ever replaced whole. None when it is missing or unreadable.
  static std::optional<TranscriptionResult> read(const std::filesystem::path& folder);

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path url() const { return folder_ / fileName; }
  std::filesystem::path voices() const { return folder_ / voicesFolder; }
  std::filesystem::path parts() const { return folder_ / partsFolder; }

  std::optional<TranscriptionResult> result() const;
  // Writes the whole result. On failure the store's copy and the file stay as they were.
  [[nodiscard]] std::expected<void, marlowgate::FormatFailure> write(const TranscriptionResult& result);
  // Applies the change to the folder's current result, stamps "updatedAt" with `at` and writes it.
  // Does nothing when the folder has no result: a result is only ever made by `write`.
  [[nodiscard]] std::expected<void, marlowgate::FormatFailure> update(const Timestamp& at, const Change& change);
  // Removes the engine's working folder; failures are ignored.
  void removeParts() const;
  // Removes the result, the clips and the working folder; failures are ignored.
  void discard();

  // The voice's clip inside the "voices" folder; none without a clip.
  std::optional<std::filesystem::path> clip(const TranscriptionResult::Voice& voice) const;

 private:
  std::filesystem::path folder_;
  base::UUID userID_;
  OnWrite onWrite_;
  base::FileLocks::Lock lock_;  // shared by every store of the file
  std::optional<TranscriptionResult> current_;
};

}  // namespace tallowmere
