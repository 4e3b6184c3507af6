#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "base/Clock.hpp"
#include "base/FileLocks.hpp"
#include "core/Transcript/SavedTranscript.hpp"
#include "core/Transcript/Transcript.hpp"

namespace tallowmere {

class OwnWrites;

// Reads and writes the named transcript of a record folder, and derives transcripts from the
// folder's working result. Every reader of a record's words reads through `read`, which also
// upgrades a first-version file by rebuilding its turns from the result.
class TranscriptStore {
 public:
  static constexpr const char* fileName = "record-transcript.json";

  // Writes and upgrades of a file run under its lock in `locks`. `beforeUpgradeWrite`, when given,
  // is called with the file's path while that lock is held, just before the upgraded file is
  // written: it lets tests write behind the reader's back.
  TranscriptStore(OwnWrites& ownWrites, const base::Clock& clock, base::FileLocks& locks,
                  std::function<void(const std::filesystem::path&)> beforeUpgradeWrite = {});

  // The folder's transcript, or absent when there is none or it cannot be read.
  std::optional<Transcript> read(const std::filesystem::path& folder) const;
  [[nodiscard]] std::expected<void, marlowgate::FormatFailure> write(const Transcript& transcript,
                                                                     const std::filesystem::path& folder,
                                                                     const base::UUID& userID) const;
  // The speaker reset: the transcript remade from the folder's result with every choice dropped.
  std::optional<Transcript> reset(const std::optional<Transcript>& transcript, const std::filesystem::path& folder,
                                  const Timestamp& at) const;

  // Making transcripts from a result. Nothing here writes a file; only `remade` reads one.
  static std::vector<Transcript::Turn> turns(const TranscriptionResult& result);
  static std::vector<Transcript::Voice> voices(const TranscriptionResult& result);
  static std::vector<Transcript::Gap> gaps(const TranscriptionResult& result);
  static Transcript make(const TranscriptionResult& finished, const std::optional<SavedTranscript>& saved,
                         const Timestamp& at);
  static Transcript makePartial(const TranscriptionResult& inProgress, const Timestamp& at);
  static Transcript fill(const Transcript& transcript, const TranscriptionResult& newer, const Timestamp& at);
  static std::optional<Transcript> remade(const Transcript& transcript, const std::filesystem::path& folder,
                                          const Timestamp& at, bool droppingChoices);

 private:
  Transcript upgradeFirstVersion(const std::filesystem::path& file, const Transcript& firstRead) const;

  OwnWrites& ownWrites_;
  const base::Clock& clock_;
  base::FileLocks& locks_;
  std::function<void(const std::filesystem::path&)> beforeUpgradeWrite_;
};

}  // namespace tallowmere
