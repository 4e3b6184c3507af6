#pragma once

#include <array>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "base/UUID.hpp"
#include "packages/consent/ConsentRecords.hpp"
#include "packages/formats/FormatFailure.hpp"

namespace marlowgate {

// The one place where consents, data shares and terms acceptances are recorded and looked up.
// Owns three append-only JSON-lines files in one folder and keeps their records in memory.
//
// It fails closed: a consent file that exists but cannot be read allows nothing for the whole run,
// and a record that cannot be appended to its file is reported and not counted as recorded (a
// withdrawal that cannot be written still closes its purpose for the rest of the run). A line of
// the consent file that cannot be read (one torn by a crash in its append) may have been a
// withdrawal: the purpose it names, or every purpose when it names none, stays closed until the
// person answers for it again in a line after it.
//
// Every operation may be called from any thread; observers are called outside the lock, on the
// thread that recorded.
class ConsentLedger {
 public:
  // How one file was found when the ledger opened.
  enum class Opening {
    absent,      // no file yet: nothing recorded so far
    read,        // read whole
    readInPart,  // read, but some lines could not be (e.g. one torn by an interrupted append)
    unreadable,  // there, but not readable by this program (newer version, another kind, damaged head)
  };

  static constexpr std::array<std::string_view, 3> fileNames{"consent-ledger.jsonl", "share-ledger.jsonl",
                                                             "terms-ledger.jsonl"};
  static std::array<std::filesystem::path, 3> files(const std::filesystem::path& folder);

  ConsentLedger(std::filesystem::path folder, base::UUID userID);
  ConsentLedger(const ConsentLedger&) = delete;
  ConsentLedger& operator=(const ConsentLedger&) = delete;

  // Called after every new record, in the order of registration; cannot be removed.
  void observe(std::function<void()> observer);

  [[nodiscard]] std::expected<void, FormatFailure> record(const ConsentRecord& record);
  [[nodiscard]] std::expected<void, FormatFailure> record(const ShareRecord& record);
  [[nodiscard]] std::expected<void, FormatFailure> record(const TermsRecord& record);

  // The newest record of the purpose, in the order of recording (their times are never compared).
  std::optional<ConsentRecord> latest(const PurposeID& purpose) const;
  // Whether the purpose may send now: its newest record allows, the consent file was readable,
  // and no withdrawal failed to be written this run. No record allows nothing.
  bool allows(const PurposeID& purpose) const;
  std::vector<ConsentRecord> consentRecords() const;
  std::vector<ShareRecord> sharesNewestFirst() const;
  std::optional<TermsRecord> latestTerms() const;
  // The newest acceptance has exactly these versions.
  bool termsAccepted(std::int64_t termsVersion, std::int64_t policyVersion) const;

  Opening consentOpening() const { return openings_[0]; }
  Opening shareOpening() const { return openings_[1]; }
  Opening termsOpening() const { return openings_[2]; }

  const std::filesystem::path& folder() const { return folder_; }

 private:
  template <typename Record>
  [[nodiscard]] std::expected<void, FormatFailure> append(const Record& record, std::size_t file,
                                                          std::vector<Record>& list);
  void notify();
  void closeWhatTornLinesMayConcern(const std::filesystem::path& path);
  void answered(const PurposeID& purpose);

  std::filesystem::path folder_;
  base::UUID userID_;
  std::array<Opening, 3> openings_{Opening::absent, Opening::absent, Opening::absent};

  mutable std::mutex mutex_;
  std::vector<ConsentRecord> consents_;
  std::vector<ShareRecord> shares_;
  std::vector<TermsRecord> terms_;
  std::vector<PurposeID> closedThisRun_;
  // What unreadable lines of the consent file may have answered, less what was answered after them.
  std::vector<PurposeID> closedByTornLines_;
  bool tornLineClosesAll_ = false;
  std::vector<PurposeID> answeredAfterTornLines_;
  std::vector<std::function<void()>> observers_;
};

}  // namespace marlowgate
