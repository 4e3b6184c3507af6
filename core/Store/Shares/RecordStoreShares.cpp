// Share rows, the people sharing columns, the received-record columns and the sharing revision:
// a count of committed transactions that wrote any sharing data.
#include <set>

#include "core/Store/Rows/RowsWhere.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

namespace {

// asksOngoing is yes only for exactly 1.
bool exactlyOne(const SQLValue& value) { return value.integer() == 1; }
// withImages is no only for 0: absent or unreadable means the images went along.
bool notZero(const SQLValue& value) {
  // A cell that holds no integer counts as yes here, while exactlyOne turns it into no. So NULL
  // gives withImages true and asksOngoing false, 0 gives no for both, and 2 gives withImages true
  // but asksOngoing false.
  auto whole = value.integer();
  return !whole || *whole != 0;
}

// Turns one row of the SELECT in readShares into a ShareRow. Cells are taken by position, so a
// column added to or moved in that SELECT must be matched here. Without a readable id, recordID,
// kind, state and createdAt the whole row is dropped; an unreadable optional column just leaves
// its field empty.
std::optional<ShareRow> shareOfRow(const SQLRow& r) {
  auto id = stored::readID(r[0]);
  auto recordID = stored::readID(r[1]);
  auto kind = stored::readChoice<ShareKind>(r[3]);
  auto state = stored::readChoice<ShareState>(r[4]);
  auto createdAt = stored::readMoment(r[9]);
  if (!id || !recordID || !kind || !state || !createdAt) return std::nullopt;
  ShareRow share;
  share.id = *id;
  share.recordID = *recordID;
  share.personID = stored::readID(r[2]);
  share.kind = *kind;
  share.state = *state;
  share.key = stored::readText(r[5]);
  share.link = stored::readText(r[6]);
  share.sentVia = stored::readChoice<ShareSentVia>(r[7]);
  share.asksOngoing = exactlyOne(r[8]);
  share.createdAt = *createdAt;
  share.sentAt = stored::readMoment(r[10]);
  share.claimedAt = stored::readMoment(r[11]);
  share.claimedByAccountID = stored::readID(r[12]);
  share.otherDeletedAt = stored::readMoment(r[13]);
  share.lastCode = stored::readText(r[14]);
  // The text is not decoded as a moment, so even an unreadable deletedAt such as 'x' marks the
  // share as removed.
  share.isDeleted = r[15].text() != nullptr;
  share.withImages = notZero(r[16]);
  share.updatedAt = stored::readMoment(r[17]);
  share.leftWithThemAt = stored::readMoment(r[18]);
  share.provedAccountID = stored::readID(r[19]);
  return share;
}

}  // namespace

// Takes the result of a sharing statement and hands it back unchanged, so a writer can wrap its
// db.run in it and still test for failure. A failed statement notes nothing. One that ran but
// matched no row is noted all the same, so the revision can move although no data changed.
SQLResult<void> StoreShares::markSharing(SQLResult<void> done) {
  // A sharing write: the revision moves once the running transaction commits.
  if (done) host_.noteSharingWritten();
  return done;
}

// Runs on the caller's connection, so the caller must already be on the queue. A failed query
// becomes an empty list, which callers cannot tell from no match. Whether removed shares are left
// out is up to the condition passed in.
std::vector<ShareRow> StoreShares::readShares(SQLiteConnection& db, SQLCondition where,
                                              const std::vector<SQLValue>& values) {
  auto shares =
      stored::readRowsWhere(
          db,
          "SELECT id, recordID, personID, kind, state, key, link, sentVia, asksOngoing, createdAt, sentAt, claimedAt, "
          "claimedByAccountID,\n       otherDeletedAt, lastCode, deletedAt, withImages, updatedAt, leftWithThemAt, "
          "provedAccountID FROM shares",
          where, values, shareOfRow)
          .value_or(std::vector<ShareRow>{});
  // Sorted here by instant rather than in SQL by text: the stored texts may carry different UTC
  // offsets, and then text order is not time order. Shares made at the same instant keep the order
  // the query gave them.
  stored::sortByMoment(shares, [](const ShareRow& share) { return share.createdAt; });
  return shares;
}

// Finds a removed share too, with isDeleted set, unlike shares and allShares. An empty answer
// stands for no such row, a row that does not decode or a failed query.
std::optional<ShareRow> StoreShares::share(const base::UUID& shareID) {
  return host_.onQueue([&](SQLiteConnection& db) -> std::optional<ShareRow> {
    auto shares = readShares(db, "id = ?", {stored::id(shareID)});
    if (shares.empty()) return std::nullopt;
    return shares.front();
  });
}

std::vector<ShareRow> StoreShares::shares(const base::UUID& recordID) {
  return host_.onQueue([&](SQLiteConnection& db) {
    return readShares(db, "recordID = ? AND deletedAt IS NULL", {stored::id(recordID)});
  });
}

std::vector<ShareRow> StoreShares::allShares() {
  return host_.onQueue([&](SQLiteConnection& db) { return readShares(db, "deletedAt IS NULL", {}); });
}

// Inserts the share or overwrites the one with the same id. On conflict createdAt keeps its first
// value, and provedAccountID and leftWithThemAt are not named in the statement, so what
// setProvedAccount and leaveWithThem wrote survives. The other columns follow the row: an empty
// optional clears its column, and isDeleted false brings a removed share back. row.updatedAt is
// not used; writeTime becomes updatedAt and, for a removed share, deletedAt as well.
RecordStore::Outcome StoreShares::putShare(const ShareRow& row, const marlowgate::Timestamp& writeTime) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    // The values are bound by position, so they must stay in the order of the 19 columns named
    // after INSERT INTO.
    if (auto done = markSharing(db.run(
            "INSERT INTO shares (id, createdAt, updatedAt, deletedAt, deviceID, recordID, personID, kind, state, key, "
            "link, sentVia, asksOngoing,\n                    withImages, sentAt, claimedAt, claimedByAccountID, "
            "otherDeletedAt, lastCode)\nVALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
            "ON CONFLICT(id) DO UPDATE SET updatedAt = excluded.updatedAt, deletedAt = excluded.deletedAt, deviceID = "
            "excluded.deviceID,\n  recordID = excluded.recordID, personID = excluded.personID, kind = excluded.kind, "
            "state "
            "= excluded.state, key = excluded.key,\n  link = excluded.link, sentVia = excluded.sentVia, asksOngoing = "
            "excluded.asksOngoing, withImages = excluded.withImages, sentAt = excluded.sentAt,\n  claimedAt = "
            "excluded.claimedAt, claimedByAccountID = excluded.claimedByAccountID, otherDeletedAt = "
            "excluded.otherDeletedAt,\n  lastCode = excluded.lastCode",
            {row.id.text(), row.createdAt.text(), writeTime.text(),
             row.isDeleted ? SQLValue(writeTime.text()) : SQLValue(), store_.deviceID().text(), row.recordID.text(),
             stored::id(row.personID), stored::choice(row.kind), stored::choice(row.state), stored::text(row.key),
             stored::text(row.link), stored::choice(row.sentVia), stored::flag(row.asksOngoing),
             stored::flag(row.withImages), stored::moment(row.sentAt), stored::moment(row.claimedAt),
             stored::id(row.claimedByAccountID), stored::moment(row.otherDeletedAt), stored::text(row.lastCode)}));
        !done)
      return std::unexpected(done.error());
    return false;
  });
}

// The IS NULL test sits in the UPDATE itself, so check and write are one statement. A later call
// matches no row and leaves both the account and updatedAt as they were, yet it still ends as done
// and moves the revision.
RecordStore::Outcome StoreShares::setProvedAccount(const base::UUID& accountID, const base::UUID& shareID,
                                                   const marlowgate::Timestamp& writeTime) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    // The first account established wins.
    if (auto done = markSharing(
            db.run("UPDATE shares SET provedAccountID = ?, updatedAt = ? WHERE id = ? AND provedAccountID IS NULL",
                   {accountID.text(), writeTime.text(), shareID.text()}));
        !done)
      return std::unexpected(done.error());
    return false;
  });
}

// A repeated call stamps the share again with the later writeTime, as nothing guards an earlier
// mark. An unknown id changes no row and is not a failure.
RecordStore::Outcome StoreShares::leaveWithThem(const base::UUID& shareID, const marlowgate::Timestamp& writeTime) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = markSharing(db.run("UPDATE shares SET leftWithThemAt = ?, updatedAt = ? WHERE id = ?",
                                       {writeTime.text(), writeTime.text(), shareID.text()}));
        !done)
      return std::unexpected(done.error());
    return false;
  });
}

// ---- people sharing columns

std::vector<std::pair<base::UUID, PersonSharing>> StoreShares::readSharing(SQLiteConnection& db, SQLCondition where,
                                                                           const std::vector<SQLValue>& values) {
  // The condition's text goes straight after WHERE, so it must not be empty. As in readShares, a
  // failed query gives an empty list and removed people are the condition's business.
  std::vector<std::pair<base::UUID, PersonSharing>> people;
  auto rows = db.rows(
      "SELECT id, accountID, sharePublicKey, pinnedAt, sharingState, sharingAgreementID FROM people "
      "WHERE " +
          std::string(where.text()),
      values);
  if (!rows) return people;
  for (const auto& r : *rows) {
    auto id = stored::readID(r[0]);
    auto account = stored::readID(r[1]);
    auto key = stored::readText(r[2]);
    auto pinnedAt = stored::readMoment(r[3]);
    // A pin counts only as a whole: without a readable account, key and pinnedAt the person is
    // skipped. An absent or unreadable sharingState or sharingAgreementID merely stays empty in
    // the answer.
    if (!id || !account || !key || !pinnedAt) continue;
    people.emplace_back(
        *id, PersonSharing{*account, *key, *pinnedAt, stored::readChoice<SharingState>(r[4]), stored::readID(r[5])});
  }
  return people;
}

// The id is the one condition, so a removed person's pin is still found here, while peopleSharing
// leaves it out.
std::optional<PersonSharing> StoreShares::sharing(const base::UUID& personID) {
  return host_.onQueue([&](SQLiteConnection& db) -> std::optional<PersonSharing> {
    auto found = readSharing(db, "id = ?", {stored::id(personID)});
    if (found.empty()) return std::nullopt;
    return found.front().second;
  });
}

std::vector<std::pair<base::UUID, PersonSharing>> StoreShares::peopleSharing() {
  return host_.onQueue(
      [&](SQLiteConnection& db) { return readSharing(db, "accountID IS NOT NULL AND deletedAt IS NULL", {}); });
}

// Replaces the five sharing columns together. No value unpins the person by setting them all to
// NULL, after which sharing answers with nothing and peopleSharing skips the person. A value with
// an empty sharingState clears the stored state. The person's row must exist already: an unknown
// id changes nothing and still ends as done.
RecordStore::Outcome StoreShares::setSharing(const std::optional<PersonSharing>& sharing, const base::UUID& personID,
                                             const marlowgate::Timestamp& writeTime) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = markSharing(db.run(
            "UPDATE people SET accountID = ?, sharePublicKey = ?, pinnedAt = ?, sharingState = ?, sharingAgreementID = "
            "?, updatedAt = ?, deviceID = ?\nWHERE id = ?",
            {sharing ? stored::id(sharing->accountID) : SQLValue(),
             sharing ? SQLValue(sharing->sharePublicKey) : SQLValue(),
             sharing ? stored::moment(sharing->pinnedAt) : SQLValue(),
             sharing ? stored::choice(sharing->sharingState) : SQLValue(),
             sharing ? stored::id(sharing->sharingAgreementID) : SQLValue(), writeTime.text(), store_.deviceID().text(),
             personID.text()}));
        !done)
      return std::unexpected(done.error());
    return false;
  });
}

// ---- received records and the kept-back mark

std::optional<RecordReceived> StoreShares::received(const base::UUID& recordID) {
  return host_.onQueue([&](SQLiteConnection& db) -> std::optional<RecordReceived> {
    auto rows = db.rows(
        "SELECT receivedShareID, receivedFromAccountID, receivedAt, receivedHow, receivedFrom FROM "
        "records WHERE id = ?",
        {stored::id(recordID)});
    if (!rows || rows->empty()) return std::nullopt;
    const auto& r = rows->front();
    auto shareID = stored::readID(r[0]);
    auto at = stored::readMoment(r[2]);
    auto how = stored::readChoice<ReceivedHow>(r[3]);
    // A record that was not received has NULL in these columns and leaves here, as does one whose
    // share, moment or way of receiving is unreadable. The sender's account may be missing without
    // losing the rest.
    if (!shareID || !at || !how) return std::nullopt;
    auto from = stored::readText(r[4]);
    // syncReceived stores a missing name as empty text, so empty text has to read back as no name.
    if (from && from->empty()) from.reset();
    return RecordReceived{*shareID, stored::readID(r[1]), *at, *how, from};
  });
}

std::vector<std::pair<base::UUID, base::UUID>> StoreShares::recordsReceivedOngoing() {
  return host_.onQueue([&](SQLiteConnection& db) {
    std::vector<std::pair<base::UUID, base::UUID>> answer;
    // The literal must stay equal to the text stored::choice writes for ReceivedHow::ongoing; the
    // compiler does not tie the two together.
    auto rows = db.rows("SELECT id, receivedShareID FROM records WHERE receivedHow = 'ongoing' AND deletedAt IS NULL");
    if (!rows) return answer;
    for (const auto& r : *rows) {
      auto id = stored::readID(r[0]);
      auto shareID = stored::readID(r[1]);
      if (id && shareID) answer.emplace_back(*id, *shareID);
    }
    return answer;
  });
}

std::optional<base::UUID> StoreShares::recordForShare(const base::UUID& shareID) {
  return host_.onQueue([&](SQLiteConnection& db) -> std::optional<base::UUID> {
    auto value =
        db.scalar("SELECT id FROM records WHERE receivedShareID = ? AND deletedAt IS NULL", {stored::id(shareID)});
    // The first test catches a failed query, the second a share that no present record came from.
    // What is left is the id cell, which can still fail to decode and give an empty answer.
    if (!value || !*value) return std::nullopt;
    return stored::readID(**value);
  });
}

std::map<base::UUID, std::string> StoreShares::receivedNames() {
  return host_.onQueue([&](SQLiteConnection& db) { return host_.receivedNames(db); });
}

// Works on the caller's connection and does not enter the queue itself. The SQL lets through the
// empty text that syncReceived writes for a missing name, so the loop has to drop it.
std::map<base::UUID, std::string> RecordStore::readReceivedNames(SQLiteConnection& db) {
  std::map<base::UUID, std::string> names;
  auto rows = db.rows("SELECT id, receivedFrom FROM records WHERE receivedFrom IS NOT NULL AND deletedAt IS NULL");
  if (!rows) return names;
  for (const auto& r : *rows) {
    auto id = stored::readID(r[0]);
    auto name = stored::readText(r[1]);
    if (id && name && !name->empty()) names[*id] = *name;
  }
  return names;
}

// received.from is not stored: the name comes from the last argument, and without one the old name
// stays. Setting "Bo" and then calling again with no name still reads back as "Bo".
RecordStore::Outcome StoreShares::setReceived(const RecordReceived& received, const base::UUID& recordID,
                                              const std::optional<std::string>& name) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    auto done = db.run(
        "UPDATE records SET receivedShareID = ?, receivedFromAccountID = ?, receivedAt = ?, receivedHow = ? WHERE id = "
        "?",
        {received.shareID.text(), stored::id(received.fromAccountID), received.at.text(), stored::choice(received.how),
         recordID.text()});
    if (!done) return std::unexpected(done.error());
    // Runs in the same transaction as the update above, so a failure here undoes that one too.
    if (name)
      if (auto done = markSharing(db.run("UPDATE records SET receivedFrom = ? WHERE id = ?", {*name, recordID.text()}));
          !done)
        return std::unexpected(done.error());
    // Needed for the call without a name. With a name markSharing has noted the write already, and
    // a second note in one transaction still moves the revision by one.
    host_.noteSharingWritten();
    return false;
  });
}

// Unlike setReceived, this replaces the name along with the other columns: a block without a name
// writes empty text over the old one. It opens no transaction, so the caller must pass a failure
// on for its own write to be rolled back.
SQLResult<void> StoreShares::syncReceived(const base::UUID& recordID, const std::optional<RecordReceived>& block,
                                          SQLiteConnection& db) {
  if (!block) return {};  // the columns keep whatever they held
  auto done = db.run(
      "UPDATE records SET receivedShareID = ?, receivedFromAccountID = ?, receivedAt = ?, receivedHow = ?, "
      "receivedFrom = ? WHERE id = ?",
      {block->shareID.text(), stored::id(block->fromAccountID), block->at.text(), stored::choice(block->how),
       block->from.value_or(""), recordID.text()});
  if (!done) return done;
  host_.noteSharingWritten();
  return {};
}

bool StoreShares::isKeptBackFromSharing(const base::UUID& recordID) {
  return host_.onQueue([&](SQLiteConnection& db) {
    auto value = db.scalar("SELECT keptBackFromSharing FROM records WHERE id = ?", {stored::id(recordID)});
    // NULL, a missing record and a failed query all read as not kept back.
    return value && *value && (*value)->integer() == 1;
  });
}

RecordStore::Outcome StoreShares::setKeptBackFromSharing(bool keptBack, const base::UUID& recordID) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    // No is stored as NULL, not 0.
    if (auto done = markSharing(db.run("UPDATE records SET keptBackFromSharing = ? WHERE id = ?",
                                       {keptBack ? SQLValue(1) : SQLValue(), recordID.text()}));
        !done)
      return std::unexpected(done.error());
    return false;
  });
}

// Share figures come from allShares, people from peopleSharing and the last two from SQL counts.
// As allShares leaves out rows with deletedAt set, removed counts shares whose state is withdrawn
// or deleted while the row itself is still present.
SharingCounts StoreShares::sharingCounts() {
  SharingCounts counts;
  std::set<base::UUID> automatic;
  for (const auto& share : allShares()) {
    if (share.state == ShareState::sent) ++counts.sent;
    if (share.state == ShareState::claimed) ++counts.claimed;
    if (share.state == ShareState::withdrawn || share.state == ShareState::deleted) ++counts.removed;
    // Collects records rather than shares, so two standing shares of one record add 2 to sent but
    // 1 to this figure.
    if (share.kind == ShareKind::standing && (share.state == ShareState::sent || share.state == ShareState::claimed))
      automatic.insert(share.recordID);
  }
  counts.recordsSharedAutomatically = static_cast<std::int64_t>(automatic.size());
  for (const auto& [id, sharing] : peopleSharing())
    if (sharing.sharingState == SharingState::on) ++counts.people;
  host_.onQueue([&](SQLiteConnection& db) {
    // A failed query counts as 0, the same as no match.
    auto count = [&](std::string_view sql) -> std::int64_t {
      auto value = db.scalar(sql);
      return value && *value ? (*value)->integer().value_or(0) : 0;
    };
    counts.received = count("SELECT COUNT(*) FROM records WHERE receivedShareID IS NOT NULL AND deletedAt IS NULL");
    counts.keptBack = count("SELECT COUNT(*) FROM records WHERE keptBackFromSharing = 1 AND deletedAt IS NULL");
    return 0;
  });
  return counts;
}

}  // namespace tallowmere
