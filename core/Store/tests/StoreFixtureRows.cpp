// One fixed set of sample rows: a named record with everything a record can carry, a tombstoned
// record whose folder is missing, the user, a tombstoned person, links of all three roles (one
// tombstoned), this device, two usage events, the sync cursor, one sync object and the named
// record's full-text entries: a store reaching every table, for the tests and for looking at one by
// hand.
#include <cctype>

#include "base/Expected.hpp"
#include "core/Store/tests/StoreFixtureRows.hpp"

#include "core/Store/RecordStore.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Search/RecordStoreIndex.hpp"

namespace tallowmere::testing {

namespace {

using marlowgate::Timestamp;
using Role = RecordPersonLink::Role;

// The text has to be a valid UUID: the result is taken without a check, as in moment() below.
base::UUID fixed(const char* text) { return *base::UUID::fromText(text); }
Timestamp moment(const char* text) { return *Timestamp::fromText(text); }

// The site that share links point at; it belongs to the sharing setup.
constexpr const char* shareSite = "https://tallowmere.app";

std::string lowered(std::string text) {
  // std::tolower is undefined for negative values other than EOF, and a plain char may be
  // negative, hence the cast to unsigned char.
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Puts all rows in within one write, so a failure on the way leaves none of them. The IDs and most
// times are fixed; the caller's time goes mainly into updatedAt and the other "last changed"
// columns, and the device is the store's own. Two stores seeded with the same time and device
// therefore get the same rows.
SQLResult<void> seedFixtureRows(RecordStore& store, const Timestamp& at) {
  const auto& deviceID = store.deviceID();
  const auto recordA = fixed("6F1C2A9E-41B7-4D0A-9C55-2E8A1B7D3F10");
  const auto recordB = fixed("4D4D4D4D-5E5E-4F6F-8A7A-8B8B8B8B8B8B");
  const auto personP = fixed("0A0A0A0A-1B1B-4C2C-8D3D-4E4E4E4E4E4E");
  const auto userU = fixed("0C0C0C0C-1D1D-4E2E-8F3F-5A5A5A5A5A5A");
  const auto personL = fixed("0B0B0B0B-1C1C-4D2D-8E3E-4F4F4F4F4F4F");
  const auto voiceOfP = fixed("6B6B6B6B-7C7C-4D8D-8E9E-0F0F0F0F0F0F");
  const auto seriesID = fixed("5E5E5E5E-6F6F-4A7A-8B8B-9C9C9C9C9C9C");
  const auto projectID = fixed("5F5F5F5F-7A7A-4B8B-8C9C-0D0D0D0D0D0D");
  const auto imageID = fixed("8E8E8E8E-0001-4555-8666-3E3E3E3E3E3E");
  // Used by position: link(n, ...) below takes the ID at n, from 0 to 3.
  const base::UUID linkIDs[] = {
      fixed("1A1A1A1A-2B2B-4C3C-8D4D-5E5E5E5E5E5E"), fixed("1B1B1B1B-2C2C-4D3D-8E4E-5F5F5F5F5F5F"),
      fixed("1C1C1C1C-2D2D-4E3E-8F4F-6A6A6A6A6A6A"), fixed("1D1D1D1D-2E2E-4F3F-8A4A-7B7B7B7B7B7B")};
  const auto placeID = fixed("7A7A7A7A-8B8B-4C9C-8D0D-1E1E1E1E1E1E");
  const auto photoID = fixed("8B8B8B8B-9C9C-4D0D-8E1E-2F2F2F2F2F2F");
  const auto shareID = fixed("9C9C9C9C-0D0D-4E1E-8F2F-3A3A3A3A3A3A");
  const auto partnerAccount = fixed("7C2E7D3F-4A5B-4C6D-8E7F-8091A2B3C4D5");
  const auto agreementID = fixed("1D1D1D1D-2E2E-4F3F-8A4A-5B5B5B5B5B5B");
  const auto installID = fixed("99999999-8888-4777-8666-555555555555");
  const base::UUID eventIDs[] = {fixed("A1A1A1A1-B2B2-4C3C-8D4D-E5E5E5E5E5E5"),
                                 fixed("B2B2B2B2-C3C3-4D4D-8E5E-F6F6F6F6F6F6")};
  const auto syncAccount = fixed("9A9A9A9A-0B0B-4C1C-8D2D-3E3E3E3E3E3E");
  // The names do not follow the clock. In order of time they are t0 (14:03), t2 (14:20), t3
  // (14:47), t4 (15:30) and t1 (18:40).
  const auto t0 = moment("2026-10-03T14:03:07.000-07:00");
  const auto t1 = moment("2026-10-03T18:40:07.000-07:00");
  const auto t2 = moment("2026-10-03T14:20:00.000-07:00");
  const auto t3 = moment("2026-10-03T14:47:19.250-07:00");
  const auto t4 = moment("2026-10-03T15:30:02.000-07:00");
  // One name for both places that mention the image, the record's stack and the image's own row.
  const auto imageFile = imageID.text() + ".png";
  const auto device = stored::id(deviceID);

  // RETURN_IF_FAILED leaves this body with the error, which makes the store undo the rows already
  // put in.
  const auto outcome = store.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    RecordRow a;
    a.id = recordA;
    a.createdAt = t0;
    a.updatedAt = at;
    a.deviceID = deviceID;
    a.folderPath = "/Users/synthetic/Recordings/2026-10-03 140307";
    a.title = "Synthetic planning";
    a.startedAt = t0;
    a.length = 2532.418;
    a.state = RecordRow::State::named;
    a.availability = RecordRow::Availability::present;
    a.audioAvailable = true;
    a.engine = TranscriptionEngine::openAI;
    // Two voices with one named, matched further down by the single speaker link and by index
    // entries for one unnamed voice and one person.
    a.voices = 2;
    a.voicesNamed = 1;
    // Also the sentUpdatedAt of the sync object below, so the details count as sent in their
    // present state.
    a.detailsUpdatedAt = t3;
    a.transcriptUpdatedAt = t4;
    // The same t4 as the transcript's own time and the one given to the index at the end. Change
    // the three together.
    a.indexedAt = t4;
    a.markdownFileName = "2026-10-03 1403 Synthetic planning - transcript.md";
    a.markdownFolderBookmark = base::bytesOf("synthetic bookmark");
    a.markdownWrittenAt = t1;
    a.markdownState = RecordRow::CopyState::written;
    // The series and project rows with these IDs follow later in the same write.
    a.seriesID = seriesID;
    a.projectID = projectID;
    a.madeOnDeviceID = deviceID;
    a.source = RecordOrigin::recorded;
    // Count and stack repeat what the image row below says, and nothing here derives one from the
    // other, so a second image means changing all three.
    a.imageCount = 1;
    a.imageStack = {{imageID, imageFile}};
    RETURN_IF_FAILED(RecordRows::insertRecord(db, a));

    RecordRow b;
    b.id = recordB;
    b.createdAt = t0;
    b.updatedAt = at;
    // This is what makes the record a tombstone. Its title, engine and voices stay at their
    // defaults, so the row also shows a record with little filled in.
    b.deletedAt = t2;
    b.deviceID = deviceID;
    b.folderPath = "/Users/synthetic/Recordings/2026-10-03 140308";
    b.startedAt = t0;
    b.length = 16260;
    b.state = RecordRow::State::stopped;
    b.availability = RecordRow::Availability::missing;
    b.detailsUpdatedAt = t1;
    b.source = RecordOrigin::recorded;
    RETURN_IF_FAILED(RecordRows::insertRecord(db, b));

    ImageRow image;
    image.id = imageID;
    image.createdAt = t0;
    image.updatedAt = at;
    image.deviceID = deviceID;
    image.recordID = recordA;
    image.kind = ImageKind::screenshot;
    image.fileName = imageFile;
    // Lies within the record's length of 2532.418.
    image.time = 192;
    image.bytes = 2400000;
    image.pixelWidth = 2880;
    image.pixelHeight = 1800;
    RETURN_IF_FAILED(RecordRows::insertImage(db, image));

    // Builds a live person. The key is the name in lower case, so "Synthetic Person" gets
    // "synthetic person". Only the struct is made here; inserting it is left to the caller, which
    // can change it first.
    const auto person = [&](const base::UUID& id, const char* name, bool isUser) {
      PersonRow p;
      p.id = id;
      p.createdAt = t0;
      p.updatedAt = at;
      p.deviceID = deviceID;
      p.name = name;
      p.nameKey = lowered(name);
      p.isUser = isUser;
      p.lastAppearedAt = t0;
      return p;
    };
    RETURN_IF_FAILED(RecordRows::insertPerson(db, person(personP, "Synthetic Person", false)));
    RETURN_IF_FAILED(RecordRows::insertPerson(db, person(userU, "Synthetic User", true)));
    // Becomes a tombstone before it is inserted: updatedAt and deletedAt share t2, and the time of
    // last appearance is cleared.
    auto leaver = person(personL, "Synthetic Leaver", false);
    leaver.updatedAt = t2;
    leaver.deletedAt = t2;
    leaver.lastAppearedAt.reset();
    RETURN_IF_FAILED(RecordRows::insertPerson(db, leaver));

    // Links to recordA with deletedAt empty. The values are given by position, so their order has
    // to match the fields of RecordPersonLink.
    const auto link = [&](int n, const base::UUID& personID, Role role, std::optional<base::UUID> attendee,
                          std::optional<base::UUID> voice) {
      return RecordPersonLink{linkIDs[n], t0, at, std::nullopt, deviceID, recordA, personID, role, attendee, voice};
    };
    // The three live links show which extra ID goes with which role: an attendee carries an
    // attendee ID, a speaker a voice ID, and the user neither.
    RETURN_IF_FAILED(RecordRows::insertLink(db, link(0, personP, Role::attendee, personP, std::nullopt)));
    RETURN_IF_FAILED(RecordRows::insertLink(db, link(1, personP, Role::speaker, std::nullopt, voiceOfP)));
    RETURN_IF_FAILED(RecordRows::insertLink(db, link(2, userU, Role::user, std::nullopt, std::nullopt)));
    auto gone = link(3, personL, Role::attendee, personL, std::nullopt);
    gone.updatedAt = t2;
    gone.deletedAt = t2;
    RETURN_IF_FAILED(RecordRows::insertLink(db, gone));

    // Replaces the creation time set when the store was opened, so it does not vary from run to
    // run.
    RETURN_IF_FAILED(db.run("UPDATE store SET createdAt = ?", {stored::moment(at)}));
    // From here on rows go in as plain SQL with the values in column order. Too many values fail
    // with a range error, but too few leave NULL in the last columns without any error, so count
    // them when adding a column. An empty SQLValue is NULL, here for deletedAt.
    RETURN_IF_FAILED(
        db.run("INSERT INTO series (id, createdAt, updatedAt, deletedAt, deviceID, name, projectID) VALUES "
               "(?, ?, ?, ?, ?, ?, ?)",
               {stored::id(seriesID), stored::moment(t0), stored::moment(at), SQLValue(), device, "Synthetic weekly",
                stored::id(projectID)}));
    RETURN_IF_FAILED(
        db.run("INSERT INTO projects (id, createdAt, updatedAt, deletedAt, deviceID, name) VALUES "
               "(?, ?, ?, ?, ?, ?)",
               {stored::id(projectID), stored::moment(t0), stored::moment(at), SQLValue(), device, "Synthetic work"}));
    // Both coordinates are exact in binary, so they can be compared for equality after being read
    // back.
    RETURN_IF_FAILED(
        db.run("INSERT INTO places (id, createdAt, updatedAt, deletedAt, deviceID, recordID, latitude, longitude, "
               "name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {stored::id(placeID), stored::moment(t0), stored::moment(at), SQLValue(), device, stored::id(recordA),
                51.5, -0.125, "Synthetic office"}));
    RETURN_IF_FAILED(
        db.run("INSERT INTO photos (id, createdAt, updatedAt, deletedAt, deviceID, recordID, assetIdentifier, "
               "takenAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {stored::id(photoID), stored::moment(t0), stored::moment(at), SQLValue(), device, stored::id(recordA),
                "synthetic-asset-1", stored::moment(t0)}));
    // The link is built from the share's own ID in lower case, so it ends in "/s/9c9c9c9c-" and so
    // on. The account that claimed it is the one given to the same person in the next statement.
    RETURN_IF_FAILED(
        db.run("INSERT INTO shares (id, createdAt, updatedAt, deletedAt, deviceID, recordID, personID, kind, state, "
               "key, link, sentVia, asksOngoing,\n                    withImages, sentAt, claimedAt, "
               "claimedByAccountID, otherDeletedAt, lastCode) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
               "?, ?, ?, ?)",
               {stored::id(shareID), stored::moment(t0), stored::moment(at), SQLValue(), device, stored::id(recordA),
                stored::id(personP), "link", "claimed", "SyntheticShareKeySyntheticShareKeySynthetic",
                std::string(shareSite) + "/s/" + lowered(shareID.text()), "messages", 1, 1, stored::moment(t0),
                stored::moment(at), stored::id(partnerAccount), SQLValue(), SQLValue()}));
    // Needs the person's row to be there already: an UPDATE that matches no row succeeds and
    // changes nothing.
    RETURN_IF_FAILED(
        db.run("UPDATE people SET accountID = ?, sharePublicKey = ?, pinnedAt = ?, sharingState = ?, "
               "sharingAgreementID = ? WHERE id = ?",
               {stored::id(partnerAccount), "SyntheticPublicKey0000", stored::moment(at), "on", stored::id(agreementID),
                stored::id(personP)}));
    // Set by SQL after the insert, and like the update above it would quietly do nothing if it
    // came before it.
    RETURN_IF_FAILED(db.run("UPDATE records SET keptBackFromSharing = 1 WHERE id = ?", {stored::id(recordA)}));
    // The row's ID and its deviceID are the same, as the device describes itself.
    RETURN_IF_FAILED(
        db.run("INSERT INTO devices (id, createdAt, updatedAt, deletedAt, deviceID, kind, name, firstSeenAt, "
               "lastSeenAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {device, stored::moment(t0), stored::moment(at), SQLValue(), device, "linux", "Synthetic Computer",
                stored::moment(t0), stored::moment(at)}));
    struct Event {
      const char* name;
      // Goes into the column as written, without stored::moment, and so is in UTC. The second
      // event's 21:47:19.250 is the same instant as t3, 14:47:19.250 at -07:00.
      const char* at;
      const char* properties;
    };
    const Event events[] = {{"app_opened", "2026-10-03T21:00:00.000+00:00", "{}"},
                            {"recording_finished", "2026-10-03T21:47:19.250+00:00", R"({"length":"30_to_60_min"})"}};
    // The bound is written out, so a third event needs an entry in events, an ID in eventIDs and a
    // new bound.
    for (int n = 0; n < 2; ++n)
      RETURN_IF_FAILED(
          db.run("INSERT INTO events (id, createdAt, updatedAt, deletedAt, deviceID, name, at, installID, appVersion, "
                 "build, osVersion, machineClass,\nlocale, configVersion, appID, properties) VALUES (?, ?, ?, ?, ?, ?, "
                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {stored::id(eventIDs[n]), stored::moment(at), stored::moment(at), SQLValue(), device, events[n].name,
                  events[n].at, stored::id(installID), "0.1.0", "37", "26.7.1", "x86_64", "en_US", "", "app.tallowmere",
                  events[n].properties}));
    // Revision 2 is also that of the sync object below, so the cursor is not behind the object it
    // covers.
    RETURN_IF_FAILED(db.run("UPDATE store SET syncAccountID = ?, syncRevision = ?, syncLastSuccessAt = ?",
                            {stored::id(syncAccount), 2, stored::moment(at)}));
    // The key is the kind, a slash and the ID as text() writes it, the form by which the store
    // looks objects up.
    RETURN_IF_FAILED(
        db.run("INSERT INTO syncObjects (id, createdAt, updatedAt, deletedAt, deviceID, kind, recordID, "
               "sentUpdatedAt, revision, pendingSince, lastCode)\nVALUES (?, ?, ?, NULL, ?, 'details', ?, ?, 2, NULL, "
               "NULL)",
               {"details/" + recordA.text(), stored::moment(at), stored::moment(at), device, stored::id(recordA),
                stored::moment(t3)}));
    // Each entry is a start, a speaker and the words. The speaker is either a voice label or, for
    // the named voice, the person's ID as text.
    RETURN_IF_FAILED(RecordStoreIndex::replace(
        db, recordA,
        {{0.5, "voice:1", "alpha bravo charlie delta echo"}, {21.176, personP.text(), "foxtrot golf hotel india"}},
        t4));
    // Commits without publishing, so handlers already added to the store do not hear of these
    // rows.
    return false;
  });
  // The write answers with an outcome and no status, so a caller gets -1 whatever SQLite reported.
  if (outcome == RecordStore::Outcome::failed) return std::unexpected(SQLiteFailure{-1});
  return {};
}

}  // namespace tallowmere::testing
