#pragma once

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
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

// The tables the rows hold, each body read through `body`, and the digests the rows name; the
// first row that does not read (or whose body is missing) is the failure, named by its table and key.
using BodyReader = std::function<std::optional<SharedBytes>(const std::string& digest)>;
struct Loaded {
  Tables tables;
  std::set<std::string> bodies;
};
std::expected<Loaded, std::string> tables(const std::vector<ServiceRow>& rows, const BodyReader& body);

// Rows written before bearer tokens were kept as their digests (a session, a recovery token, a
// hand-over code, a part's or a report attachment's address under the token itself, a session's
// refresh token in clear) rewritten in place to the form kept now; the change that does the same
// to the store, to be committed before the rows are read, so that the people signed in before stay
// signed in and no token is left in the store.
ServiceChange digestedTokens(std::vector<ServiceRow>& rows);

// What the store holds, as each row's text, so that a commit compares only the rows its requests
// touched (never whole tables) and writes those that now differ. Used by one thread, the keeper's.
class KeptRows {
 public:
  // What the store held at start.
  explicit KeptRows(const std::vector<ServiceRow>& rows);
  ~KeptRows();
  KeptRows(const KeptRows&) = delete;
  KeptRows& operator=(const KeptRows&) = delete;

  // With the rules' lock held: copies of the records touched since the last call (the tables
  // forget them), beside those of a change that could not be kept yet. Nothing is serialized here.
  void takeTouched(DoubleTables& tables, DoubleDataTables& data, DoubleReportTables& reports);
  // With the lock held: the tables' touches are dropped (the store holds the tables already).
  static void forgetTouched(DoubleTables& tables, DoubleDataTables& data, DoubleReportTables& reports);
  // Without the lock: the rows and bodies that turn what is kept into what was taken.
  ServiceChange change();
  // The store committed the change: it is what is kept now, and nothing is waiting. After a
  // failure nothing is called: what was taken waits for the next change.
  void kept(const ServiceChange& committed);

 private:
  void put(const std::string& table, const std::string& key, std::function<std::string()> text);
  template <typename K, typename V>
  void takeTable(const std::string& name, KeptTable<K, V>& table, const std::string& prefix = {});
  template <typename K>
  void takeSet(const std::string& name, KeptSet<K>& set);
  template <typename V>
  void takeList(const std::string& name, const std::vector<V>& list);
  void takeObjects(DoubleDataTables& data);
  void takeRecordings(DoubleDataTables& data);
  void removeKept(const std::string& table, const std::string& prefix);

  // table → key → the row's text, as the store holds it
  std::map<std::string, std::map<std::string, std::string>> texts_;
  // (table, key) → the row's text as taken, or nothing for a row gone
  std::map<std::pair<std::string, std::string>, std::function<std::string()>> pending_;
};

// The lower-case hex SHA-256 of the bytes.
std::string digestOf(const SharedBytes& bytes);
// The same, taken from the name of the body file the bytes are kept in when they are (the store
// names each by its digest), so that bytes kept already are not read again to be named.
std::string keptDigestOf(const SharedBytes& bytes);

}  // namespace stateRows

}  // namespace tallowmere::service
