#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/People/NewAppearances.hpp"
#include "core/Store/Rows/PersonRow.hpp"
#include "core/Store/Rows/RecordPersonLink.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// People and their links to records, on a connection inside a transaction the caller holds on
// the store queue. Failures go back to the caller, whose transaction decides. Links are derived
// from the record's files: they are made to match, tombstoned when they no longer hold, and never
// deleted or made live again here.
struct RecordStorePeople {
  const base::UUID deviceID;  // the store's own, stamped on every write
  // Where a batch collects the people whose last appearance it settles at its end; without one,
  // each new link sets its person's last appearance at once.
  NewAppearances* appearances = nullptr;

  // The live person whose name key (Attendees::key) equals the name's, the lowest id first, or a
  // new person with the cleaned name. Nothing for a name that is only whitespace.
  [[nodiscard]] SQLResult<std::optional<PersonRow>> findOrMakePerson(SQLiteConnection& db, std::string_view name,
                                                                     const marlowgate::Timestamp& at) const;

  // A new live person with the cleaned name and its key; `isUser` for the person who uses this
  // computer, made once for the user's own links.
  [[nodiscard]] SQLResult<std::optional<PersonRow>> makePerson(SQLiteConnection& db, const std::string& cleaned,
                                                               const std::string& key, const marlowgate::Timestamp& at,
                                                               bool isUser = false) const;

  // Makes the link unless a live one with the same ids exists; a new link sets the person's last
  // appearance (or notes the person in the batch's appearances).
  [[nodiscard]] SQLResult<void> link(SQLiteConnection& db, const base::UUID& recordID, const base::UUID& personID,
                                     RecordPersonLink::Role role, const std::optional<base::UUID>& attendeeID,
                                     const std::optional<base::UUID>& voiceID, const marlowgate::Timestamp& at) const;

  // The start of the newest live record the person is linked to, or none.
  [[nodiscard]] SQLResult<void> touchLastAppearance(SQLiteConnection& db, const base::UUID& personID,
                                                    const marlowgate::Timestamp& at) const;

  // Makes the record's live attendee links match its present attendees: each attendee keeps the
  // person it is linked to while that person still carries its name key, two attendees never
  // share a person, and every other attendee link is tombstoned. While the record's user-name
  // mark is set, an attendee linked to the user stays on the user: its name in the details is
  // the user's former one.
  [[nodiscard]] SQLResult<void> syncAttendeeLinks(SQLiteConnection& db, const base::UUID& recordID,
                                                  const RecordingDetails& details,
                                                  const marlowgate::Timestamp& at) const;

  // Whether the details' attendees differ from those the record's links were made for. With the
  // signature cached when the links were last made, the two signatures are compared as text;
  // without one, the linked people's name keys are compared with the attendees' keys, as
  // unordered lists where repeats count.
  // The user, while the record's user-name mark is set; otherwise none.
  [[nodiscard]] static SQLResult<std::optional<base::UUID>> heldUser(SQLiteConnection& db, const base::UUID& recordID);

  [[nodiscard]] static SQLResult<bool> attendeeNamesDiffer(SQLiteConnection& db, const base::UUID& recordID,
                                                           const RecordingDetails& details,
                                                           const std::optional<std::string>& cached,
                                                           const std::string& current);
};

}  // namespace tallowmere
