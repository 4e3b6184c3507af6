#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ServiceRules/ServiceRules.hpp"
#include "service/Store/ServiceRows.hpp"

namespace tallowmere::service {

// The service's tables as kept rows, one row per record (an account, a session, a stored object,
// a part of a recording upload, …), so that a change writes only the records it touched. Bodies
// (objects, recording parts, share parts, report attachments) are named by their digest in the
// row and kept beside it. What exists only for tests or only for a while (the request log, storage
// addresses other than those of recording parts, the list of recent bodies) is not kept.
namespace stateRows {

using Tables = ServiceRules::Snapshot;

// The rows and bodies that turn `before` into `after`.
ServiceChange changes(const Tables& before, const Tables& after);

// A row that does not read as its table's record: where it is (its key as `keyText` gives it) and
// why, never what it holds. Its text is kept as it was, to be set aside whole.
struct DamagedRow {
  ServiceRow row;
  std::string reason;
  bool operator==(const DamagedRow&) const = default;
};

// The tables the rows hold, each body read through `body` (which says why one cannot be had), the
// digests the rows name, and every row that does not read: a key of the wrong shape, text that is
// not JSON, a member of the wrong type, a number that is not a whole one of 64 bits, a case no
// list has, a body missing, of another size or not matching its digest. Those are left out of the
// tables; the rows set aside before (table "setAside") are left out too, and their bodies named.
using BodyReader = std::function<std::expected<SharedBytes, std::string>(const std::string& digest)>;
struct Loaded {
  Tables tables;
  std::set<std::string> bodies;
  std::vector<DamagedRow> damaged;
};
Loaded tables(const std::vector<ServiceRow>& rows, const BodyReader& body);
// The same, letting each row's text go once it is read, and the rows after: a start's rows, read
// once, never all in memory beside the tables they become.
Loaded tables(std::vector<ServiceRow>&& rows, const BodyReader& body);

// The row's place for a person to read, "<table> <key>": a key that is a secret (an access or
// recovery token, a hand-over code, a signed address) as "sha256:" and the first 12 hex digits
// of its SHA-256, so that no log or error ever shows one.
std::string placeText(const std::string& table, const std::string& key);

// The change that moves the damaged rows aside: each removed from its table and kept whole (its
// text, where it was and why) in the table "setAside" under "<table>/<key>", never deleted, so
// that a person can mend it and put it back.
ServiceChange setAside(const std::vector<DamagedRow>& damaged);

// Rows written before bearer tokens were kept as their digests (a session, a recovery token, a
// hand-over code, a part's or a report attachment's address under the token itself, a session's
// refresh token in clear) rewritten in place to the form kept now; the change that does the same
// to the store, to be committed before the rows are read, so that the people signed in before stay
// signed in and no token is left in the store.
ServiceChange digestedTokens(std::vector<ServiceRow>& rows);

// The rows a change touched, taken under the rules' lock as copies of their records (or as gone),
// beside the rows kept under a prefix that are all to go first (a table made or cleared whole);
// coded once, off the lock, on the thread that took them: each row's text, the mark a commit
// compares and the bodies it names.
class TakenRows {
 public:
  // A row's text by its digest (the first half of its SHA-256).
  using TextMark = std::array<std::uint8_t, 16>;
  static TextMark markOf(const std::string& text);

  // Every row's text, mark and bodies, made from the copies taken (which then go).
  void code();

 private:
  friend class KeptRows;
  // A row as it is now (its record copied), or gone.
  void take(std::string_view table, std::string key, std::function<std::string()> record);
  // Every row under the prefix goes, for the rows taken after to say otherwise.
  void dropUnder(std::string_view table, std::string prefix);
  struct Row {
    std::string table;
    std::string key;
    // What the row holds (none: it is gone), until coded.
    std::function<std::string()> record;
    // Every row kept under `key` as a prefix goes, for the rows after it to say otherwise.
    bool everyUnderKey = false;
    bool coded = false;
    bool gone = false;
    std::string text;
    TextMark mark{};
    std::vector<ServiceBody> bodies;
  };
  std::vector<Row> rows_;
};

// What the store holds, as the mark of each row's text, so that a commit compares only the rows its
// requests touched (never whole tables) and writes those that now differ. The takes run under the
// rules' lock, one at a time, on any thread; the rest on one thread, the keeper's.
class KeptRows {
 public:
  using TextMark = TakenRows::TextMark;
  // What the store held at start.
  explicit KeptRows(const std::vector<ServiceRow>& rows);
  ~KeptRows();
  KeptRows(const KeptRows&) = delete;
  KeptRows& operator=(const KeptRows&) = delete;

  // With the rules' lock held: copies of the records touched since the last take (the tables
  // forget them). Nothing is coded here.
  TakenRows takeTouched(RulesTables& tables, RulesDataTables& data, RulesReportTables& reports);
  // With the lock held: the tables' touches are dropped (the store holds the tables already).
  static void forgetTouched(RulesTables& tables, RulesDataTables& data, RulesReportTables& reports);
  // Rows taken, in the order they were taken, beside those of a change that could not be kept yet:
  // a row taken later replaces what an earlier take said of it.
  void add(TakenRows taken);
  // The rows and bodies that turn what is kept into what was added.
  ServiceChange change();
  // The store committed the change: it is what is kept now, and nothing is waiting. After a
  // failure nothing is called: what was added waits for the next change.
  void kept(const ServiceChange& committed);

 private:
  // A table's name as the literal it is written as: a std::string is made only for a row taken.
  template <typename K, typename V>
  void takeTable(TakenRows& out, std::string_view name, KeptTable<K, V>& table, const std::string& prefix = {},
                 bool whole = false);
  template <typename K>
  void takeSet(TakenRows& out, std::string_view name, KeptSet<K>& set);
  template <typename V>
  void takeList(TakenRows& out, const std::string& name, const std::vector<V>& list);
  void takeObjects(TakenRows& out, RulesDataTables& data);
  void takeRecordings(TakenRows& out, RulesDataTables& data);
  void takeScalars(TakenRows& out, const RulesTables& tables, const RulesReportTables& reports);
  // Marks as gone every row under the prefix that the store holds or a change waits to write.
  void removeUnder(const std::string& table, const std::string& prefix);

  // table → key → the mark of the row's text, as the store holds it
  std::map<std::string, std::map<std::string, TextMark>> texts_;
  // (table, key) → the row as added, its text empty for a row gone
  struct Pending {
    bool gone = false;
    std::string text;
    TextMark mark{};
    std::vector<ServiceBody> bodies;
  };
  std::map<std::pair<std::string, std::string>, Pending> pending_;
  static Pending goneRow();  // a row to remove
  // The takes' own: each list's length as the last take left it (the lists only grow at their
  // end, or lose their last rows).
  std::map<std::string, std::size_t> listsTaken_;
  // The three numbers as the last take saw them (none before the first): a take codes only those
  // that moved since, for a row taken before is written or waits in `pending_` already.
  struct Scalars {
    std::optional<base::UUID> approvedBy;
    std::int64_t reportNumber = 0;
    std::int64_t transcriptionMonthEnds = 0;
  };
  std::optional<Scalars> scalarsTaken_;
};

// The answers of commits that landed ("committedUploads") live in the store's table only, each
// looked up by its upload's id when a retry asks (service/Keeping/CommitReceipts): a commit writes
// one, and `KeptRows` keeps no mark of it.
inline constexpr std::string_view receiptsTable = "committedUploads";
std::string receiptKey(const base::UUID& uploadID);
// The receipt a row of that table holds; none for text that does not read as one.
std::optional<RulesCommittedUpload> receiptOf(const std::string& value);

// The lower-case hex SHA-256 of the bytes.
std::string digestOf(const SharedBytes& bytes);
// The same, taken from the name of the body file the bytes are kept in when they are (the store
// names each by its digest), so that bytes kept already are not read again to be named.
std::string keptDigestOf(const SharedBytes& bytes);

}  // namespace stateRows

}  // namespace tallowmere::service
