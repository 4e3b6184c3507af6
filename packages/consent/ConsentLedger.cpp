/*
 * Opening reads the consent file twice: first its raw lines, to find which purposes a damaged line
 * may have closed, then, like the share and terms files, as records into memory. Recording appends
 * to the file first and to the list in memory only on success, both under one lock, and then tells
 * the observers with the lock released. Whether a purpose may send combines its newest record in
 * memory with the closures from damaged lines and from a no that failed to be written.
 */
#include "packages/consent/ConsentLedger.hpp"

#include <algorithm>

#include "base/Files.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/JSONLinesFile.hpp"

namespace marlowgate {

namespace {

// Versions 1 and 2 of the consent and share ledgers hold the same records.
bool unchanged(JSONObject&) { return true; }

const JSONLinesKind<ConsentRecord>& consentKind() {
  static const JSONLinesKind<ConsentRecord> kind{"consent-ledger", 2, {{1, unchanged}}};
  return kind;
}
const JSONLinesKind<ShareRecord>& shareKind() {
  static const JSONLinesKind<ShareRecord> kind{"share-ledger", 2, {{1, unchanged}}};
  return kind;
}
const JSONLinesKind<TermsRecord>& termsKind() {
  static const JSONLinesKind<TermsRecord> kind{"terms-ledger", 1, {}};
  return kind;
}

// Picks the file kind from the record type, so load and append agree on it without their callers
// naming it.
template <typename Record>
const JSONLinesKind<Record>& kindOf();
template <>
const JSONLinesKind<ConsentRecord>& kindOf() {
  return consentKind();
}
template <>
const JSONLinesKind<ShareRecord>& kindOf() {
  return shareKind();
}
template <>
const JSONLinesKind<TermsRecord>& kindOf() {
  return termsKind();
}

template <typename Record>
ConsentLedger::Opening load(const std::filesystem::path& path, std::vector<Record>& into) {
  if (!base::files::exists(path)) return ConsentLedger::Opening::absent;
  auto contents = JSONLinesFile::load(path, kindOf<Record>());
  if (!contents) return ConsentLedger::Opening::unreadable;
  into = std::move(contents->lines);
  return contents->skipped > 0 ? ConsentLedger::Opening::readInPart : ConsentLedger::Opening::read;
}

// The purpose a consent line that cannot be read names, when its "purpose" text is there whole.
std::optional<PurposeID> purposeNamedIn(std::string_view line) {
  // The line is searched as text because it did not decode as a record. With "purpose":"sync","sta
  // the value is sync; with "purpose":"sy there is no closing quote, so nothing is returned and
  // the caller closes every purpose.
  constexpr std::string_view key = "\"purpose\":\"";
  const auto at = line.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const auto value = line.substr(at + key.size());
  const auto end = value.find('"');
  // A backslash may start an escape, such as an escaped quote, and the raw text would then not be
  // the real identifier.
  if (end == std::string_view::npos || value.substr(0, end).find('\\') != std::string_view::npos) return std::nullopt;
  return PurposeID{std::string(value.substr(0, end))};
}

}  // namespace

// The position is what identifies a file elsewhere: 0 for consents, 1 for shares, 2 for terms,
// both in openings_ and in the number that record passes to append.
std::array<std::filesystem::path, 3> ConsentLedger::files(const std::filesystem::path& folder) {
  return {folder / fileNames[0], folder / fileNames[1], folder / fileNames[2]};
}

ConsentLedger::ConsentLedger(std::filesystem::path folder, base::UUID userID)
    : folder_(std::move(folder)), userID_(userID) {
  auto paths = files(folder_);
  // Before the load, which brings an older file up to date and leaves unreadable lines out.
  closeWhatTornLinesMayConcern(paths[0]);
  openings_[0] = load(paths[0], consents_);
  openings_[1] = load(paths[1], shares_);
  openings_[2] = load(paths[2], terms_);
}

// Replays the lines in file order, so a later line overrides an earlier one. After a grant of
// sync, a torn line naming nothing and a grant of usage, tornLineClosesAll_ is set and usage alone
// is listed as answered: usage may send, sync may not.
void ConsentLedger::closeWhatTornLinesMayConcern(const std::filesystem::path& path) {
  const auto& kind = consentKind();
  auto pieces = JSONLinesFile::detail::split(path, kind.name, kind.currentVersion, kind.steps);
  if (!pieces) return;  // absent or unreadable: the opening decides
  for (std::string_view line : pieces->lines) {
    // Every version of the file holds the same records.
    if (auto record = decodeJSON<ConsentRecord>(line)) {
      answered(record->purpose);
    } else if (auto purpose = purposeNamedIn(line)) {
      std::erase(answeredAfterTornLines_, *purpose);
      if (std::find(closedByTornLines_.begin(), closedByTornLines_.end(), *purpose) == closedByTornLines_.end())
        closedByTornLines_.push_back(*purpose);
    } else {
      // Earlier answers no longer count, since the lost line may have withdrawn any of them. The
      // flag stays set for the run; answers that follow are listed as exceptions to it.
      tornLineClosesAll_ = true;
      answeredAfterTornLines_.clear();
    }
  }
}

// Moves the purpose from closed to answered, so it is never in both lists. Takes no lock itself:
// append holds mutex_ when calling, and the constructor runs before the ledger is shared.
void ConsentLedger::answered(const PurposeID& purpose) {
  std::erase(closedByTornLines_, purpose);
  if (std::find(answeredAfterTornLines_.begin(), answeredAfterTornLines_.end(), purpose) ==
      answeredAfterTornLines_.end())
    answeredAfterTornLines_.push_back(purpose);
}

void ConsentLedger::observe(std::function<void()> observer) {
  std::lock_guard lock(mutex_);
  observers_.push_back(std::move(observer));
}

void ConsentLedger::notify() {
  std::vector<std::function<void()>> observers;
  {
    std::lock_guard lock(mutex_);
    // The calls go through a copy because an observer may call allows or observe, which lock
    // mutex_ themselves, and one thread must not lock a std::mutex twice.
    observers = observers_;
  }
  for (const auto& observer : observers) observer();
}

template <typename Record>
std::expected<void, FormatFailure> ConsentLedger::append(const Record& record, std::size_t file,
                                                         std::vector<Record>& list) {
  std::expected<void, FormatFailure> result;
  {
    // Held across the append, so that the file and the list take records in the same order.
    std::lock_guard lock(mutex_);
    result = JSONLinesFile::append(std::vector<Record>{record}, files(folder_)[file], kindOf<Record>(), userID_);
    if (result) {
      list.push_back(record);
      // A later answer that was written decides again.
      if constexpr (std::is_same_v<Record, ConsentRecord>) {
        std::erase(closedThisRun_, record.purpose);
        answered(record.purpose);
      }
    }
  }
  if (result) notify();
  return result;
}

std::expected<void, FormatFailure> ConsentLedger::record(const ConsentRecord& record) {
  auto result = append(record, 0, consents_);
  // An unwritten yes is left out: it changes nothing and sends no notice.
  if (!result && !marlowgate::allows(record.state)) {
    // The answer could not be written, but a no must still stop sending for the rest of the run.
    {
      std::lock_guard lock(mutex_);
      closedThisRun_.push_back(record.purpose);
    }
    notify();
  }
  return result;
}

std::expected<void, FormatFailure> ConsentLedger::record(const ShareRecord& record) {
  return append(record, 1, shares_);
}

std::expected<void, FormatFailure> ConsentLedger::record(const TermsRecord& record) {
  return append(record, 2, terms_);
}

std::optional<ConsentRecord> ConsentLedger::latest(const PurposeID& purpose) const {
  std::lock_guard lock(mutex_);
  auto found = std::find_if(consents_.rbegin(), consents_.rend(),
                            [&](const ConsentRecord& record) { return record.purpose == purpose; });
  if (found == consents_.rend()) return std::nullopt;
  return *found;
}

bool ConsentLedger::allows(const PurposeID& purpose) const {
  // Read without the lock, as openings_ is set in the constructor and not changed afterwards. A
  // consent written later in the run does not lift this refusal.
  if (openings_[0] == Opening::unreadable) return false;
  {
    std::lock_guard lock(mutex_);
    if (std::find(closedThisRun_.begin(), closedThisRun_.end(), purpose) != closedThisRun_.end()) return false;
    if (std::find(closedByTornLines_.begin(), closedByTornLines_.end(), purpose) != closedByTornLines_.end())
      return false;
    if (tornLineClosesAll_ && std::find(answeredAfterTornLines_.begin(), answeredAfterTornLines_.end(), purpose) ==
                                  answeredAfterTornLines_.end())
      return false;
  }
  // latest locks mutex_ itself, so the block above must have released it.
  auto newest = latest(purpose);
  return newest && marlowgate::allows(newest->state);
}

std::vector<ConsentRecord> ConsentLedger::consentRecords() const {
  std::lock_guard lock(mutex_);
  return consents_;
}

std::vector<ShareRecord> ConsentLedger::sharesNewestFirst() const {
  std::lock_guard lock(mutex_);
  return {shares_.rbegin(), shares_.rend()};
}

std::optional<TermsRecord> ConsentLedger::latestTerms() const {
  std::lock_guard lock(mutex_);
  if (terms_.empty()) return std::nullopt;
  return terms_.back();
}

bool ConsentLedger::termsAccepted(std::int64_t termsVersion, std::int64_t policyVersion) const {
  auto newest = latestTerms();
  return newest && newest->termsVersion == termsVersion && newest->policyVersion == policyVersion;
}

}  // namespace marlowgate
