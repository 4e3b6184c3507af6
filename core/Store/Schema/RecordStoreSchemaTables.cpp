// The tables of the record store file, column by column. Meanings are documentation: the schema
// document prints them; "Version N" at the end of a meaning names the version that added it.
#include "core/Store/Schema/RecordStoreSchema.hpp"

namespace tallowmere {

namespace {

using SchemaColumn = RecordStoreSchema::Column;

// The id meaning shared by the six tables whose row id needs no wording of its own: `people`,
// `recordPeople`, `series`, `projects`, `places` and `photos`. `records`, `images` and `shares`
// pass their own text, because there the id is also the id of something outside the row: a details
// file, an image in it, or a share on the service. Each call of `libraryRow` makes a fresh
// `std::string` from this pointer, so the move inside that function empties only the call's own
// copy and the constant serves the next table unchanged.
constexpr const char* rowMadeOnItsDevice = "The row: a UUID made on the device that made it.";

// Whether the diagram draws the device column of a table: for the records only, whose device
// matters to the files beside them.
enum class DeviceColumn { plain, inDiagram };

// A row of the Library as every device keeps it: its id, when it was made, changed and removed,
// and the device that changed it last; then the table's own columns.
std::vector<SchemaColumn> libraryRow(std::string idMeaning, std::vector<SchemaColumn> own,
                                     DeviceColumn device = DeviceColumn::plain) {
  using K = SchemaColumn::Kind;
  // These five columns open every table built here, in this order, so a column added, renamed or
  // reordered changes all nine of those tables at once. `devices`, `events`, `syncObjects`,
  // `recordingFiles` and `heldDeletions` open with the same five names but spell them out by hand,
  // so they do not follow a change made here. The two flags that end a column are both plain bools
  // told apart by position alone: the first is true for `id` only, the second puts the column in
  // the diagram. `idMeaning` is moved from, so it must not be read after this list.
  std::vector<SchemaColumn> columns{
      {"id", K::text, "UUID", std::move(idMeaning), true, false},
      {"createdAt", K::text, "timestamp", "When the row was made.", false, false},
      {"updatedAt", K::text, "timestamp", "When anything in the row last changed. Changed on every write.", false,
       false},
      {"deletedAt", K::text, "timestamp",
       "Absent unless the row was removed. Readers hide a row that has one; nothing purges it.", false, false},
      {"deviceID", K::text, "UUID",
       "The device that last changed the row: the id made at first launch and kept with the install id in the "
       "secret store.",
       false, device == DeviceColumn::inDiagram},
  };
  // The table's own columns go after the shared five and keep the order the caller gave them:
  // `places` passes four and gets nine, with `recordID` sixth, while `projects` passes one and
  // gets six. An empty `own` would leave just the five. `own` is this function's by-value copy, so
  // its strings can be moved out without touching anything of the caller's, and nothing reads it
  // afterwards. Names are not compared, so an own column called `deviceID`, say, would stand in
  // the table twice; the caller must pass only names the shared five do not use.
  columns.insert(columns.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
  return columns;
}

}  // namespace

// Hands out one list that every caller shares: the same reference comes back from each call, and
// since the list is const and never resized, a reference or pointer to a table or column in it
// holds until static objects are destroyed at exit. The tables keep the order written here, which
// is not throughout an order of dependency: `turnRecords`, `turnSpeakers` and `turnWords` come
// before the `turns` that number into them, but `series` has a `projectID` and stands before
// `projects`. A reader that needs a table ahead of those pointing at it has to arrange that
// itself.
const std::vector<RecordStoreSchema::Table>& RecordStoreSchema::tables() {
  using K = Column::Kind;
  // Built on the first call and kept; the language makes that safe when threads arrive together,
  // and a build that throws is tried again at the next call. A table's values go by position:
  // name, meaning, columns, whether it is a full-text table, then two that may be left off, the
  // tokeniser and whether places are kept. `turnIndex` gives true and leaves both off,
  // `recordWords` adds its tokeniser, and `wordRecords` adds false as well to keep no places.
  // Values left off take the defaults of `Table`, so an ordinary table ends at its first false.
  static const std::vector<Table> all{
      {"store",
       "One row of facts about the store itself.",
       {
           {"deviceID", K::text, "UUID", "This device's id, as the rows carry it.", false, false},
           {"createdAt", K::text, "timestamp", "When the store was made.", false, false},
           {"lastReconciledAt", K::text, "timestamp",
            "When the store was last reconciled with the files. Absent until the first time.", false, false},
           {"notice", K::text, "one of",
            "\"rebuilt\" while the Library has yet to say once that the store was rebuilt from the files. Absent "
            "otherwise.",
            false, false},
           {"syncAccountID", K::text, "UUID",
            "The account this store's sync state belongs to. Absent until sync first runs; a different account starts "
            "the sync state again from nothing. Version 8.",
            false, false},
           {"syncRevision", K::integer, "whole number",
            "The service's last revision this device has applied: the changes are asked for after it. Absent reads as "
            "0. Version 8.",
            false, false},
           {"syncLastSuccessAt", K::text, "timestamp",
            "When sync last finished a pass with nothing left to send or fetch, written by a pass that moved something "
            "and when sync stops; the engine keeps the time of the passes between in memory. Absent until it has. "
            "Version 8.",
            false, false},
           {"wordsWrittenThrough", K::integer, "integer",
            "While the rows of `recordWords` of a library adopted whole are still being written, after every "
            "record is listed with its row of `wordRecords`: the highest record number in `turnRecords` whose row "
            "of `recordWords` is written; the records numbered above it have none yet, and a search reads their "
            "lines for what only that row could tell. Absent once every record's rows are written. Version 22.",
            false, false},
       },
       false},
      {"records", "One row per record: what the Library lists, refreshed from the record's files.",
       libraryRow(
           "The row. For a record, the details file's `id`, so that the row and the file are one thing under one "
           "identity.",
           {
               {"folderPath", K::text, "text",
                "The record folder's absolute path on this computer. It never leaves the store.", false, true},
               {"title", K::text, "text",
                "The meeting's title, as the details file has it. Empty until one is entered.", false, false},
               {"startedAt", K::text, "timestamp", "When the recording started, with its offset.", false, false},
               {"startedAtMilliseconds", K::integer, "whole number",
                "The same moment as milliseconds since 1970, UTC, for ordering.", false, false},
               {"length", K::real, "seconds", "The recording's length in recording time.", false, false},
               {"state", K::text, "one of",
                "\"recording\", \"waiting\", \"transcribing\", \"failed\", \"stopped\" (at the maximum, not yet asked "
                "to "
                "be transcribed), \"transcribed\" (landed with nothing to name), \"held\" (for naming), \"named\".",
                false, false},
               {"failureCode", K::text, "text",
                "Why the transcription failed: an `ErrorCode` code text. Absent unless failed.", false, false},
               {"availability", K::text, "one of",
                "\"present\"; \"missing\", when the folder was looked in and the record's folder was not there; "
                "\"unreachable\", when the folder it was in could not be reached at all.",
                false, false},
               {"audioAvailable", K::integer, "yes or no",
                "Whether both track files were present when the row was last refreshed.", false, false},
               {"engine", K::text, "one of",
                "\"openai\" or \"on_this_mac\": the engine that transcribed it. Absent until a result exists.", false,
                false},
               {"voices", K::integer, "whole number",
                "The voices the engine told apart that are not the user's: the ones that can be named.", false, false},
               {"voicesNamed", K::integer, "whole number", "How many of them have a name.", false, false},
               {"voicesNotParticipant", K::integer, "whole number",
                "How many of them are marked \"Not a participant\".", false, false},
               {"detailsUpdatedAt", K::text, "timestamp",
                "The details file's `updatedAt` as last copied, so that a row is never older than its file.", false,
                false},
               {"transcriptUpdatedAt", K::text, "timestamp",
                "The transcript's `updatedAt` as last copied. Absent until a transcript exists.", false, false},
               {"indexedAt", K::text, "timestamp",
                "The transcript's `updatedAt` the index entry was built from. Absent until indexed; an entry is "
                "rebuilt "
                "when `transcriptUpdatedAt` is newer.",
                false, false},
               {"markdownFileName", K::text, "text",
                "The name of the record's markdown copy: the file the copier wrote, or for a record from before the "
                "Library the file its saved-transcript record names. Absent until a copy is written.",
                false, true},
               {"markdownFolderBookmark", K::blob, "data",
                "The bookmark of the folder the copy was written in. A copy is always rewritten through this, never "
                "through the current folder setting. Absent until a copy is written.",
                false, true},
               {"seriesID", K::text, "UUID", "The series the record belongs to. Absent until then.", false, true},
               {"projectID", K::text, "UUID",
                "The project the record belongs to: Personal, Work, Study or one the user makes. Absent until then. "
                "`groupID` before version 3.",
                false, true},
               {"markdownWrittenAt", K::text, "timestamp",
                "When the markdown copy was last written. For a record from before the Library, its saved-transcript "
                "record's `savedAt`. Absent until a copy is written. Version 2.",
                false, false},
               {"markdownState", K::text, "one of",
                "The markdown copy: \"written\"; \"waiting\", a copy due whose folder could not be reached or written, "
                "tried again at launch, when the panel opens, when the switch is turned on and when a volume mounts; "
                "\"moved\", the copy was moved or renamed and is no longer rewritten. Absent when the record has no "
                "copy "
                "and none is due. Version 2.",
                false, false},
               {"madeOnDeviceID", K::text, "UUID",
                "The device the recording was made on: this device for every recording it makes and every record it "
                "adopts, until a details file says otherwise. A store upgraded to version 4 gives every record it "
                "holds "
                "this device. Version 4.",
                false, true},
               {"markdownRenameDue", K::integer, "yes or no",
                "The record's title changed while its markdown copy's folder could not be reached: the copy is renamed "
                "to "
                "follow the title when the folder returns. Version 5.",
                false, false},
               {"hasVideo", K::integer, "yes or no",
                "Whether the record has a screen recording, \"screen.mp4\" beside its tracks, still on disk: cleared "
                "when "
                "the video is removed. Version 5.",
                false, false},
               {"source", K::text, "one of",
                "Where the record came from: \"recorded\" by the app, or \"file\", an audio file imported into the "
                "Library. Absent, which reads as \"recorded\", for a record from before version 6. Version 6.",
                false, false},
               {"hasCameraVideo", K::integer, "yes or no",
                "Whether the record has a camera recording, \"camera.mp4\" beside its tracks, still on disk. Version "
                "6.",
                false, false},
               {"imageCount", K::integer, "whole number",
                "How many images the record has, so that the list says so without a second query. Absent, which reads "
                "as "
                "0, before version 6. Version 6.",
                false, false},
               {"imageStack", K::text, "text",
                "The newest three images for the stack on the record's row: each as its id and file name joined by a "
                "colon, newest first, \";\"-joined. Absent for a record with none. Version 6.",
                false, false},
               {"userNameStale", K::integer, "yes or no",
                "The user was renamed while the record could not be reached or was being recorded: its files still "
                "name "
                "the user by an old name, and are rewritten to the name in Settings when a scan finds it reachable, "
                "which "
                "clears this. Meanwhile a scan keeps its attendee entries linked to the user. Also set for a received "
                "record whose transcript still marks the sender's voice as the user's, until a scan makes that voice "
                "the "
                "sender's; and for a record of the user's own, transcribed on this computer, whose voice marked as the "
                "user's has no entry yet, until a scan writes the name in Settings there for the readers outside this "
                "computer. Absent, which reads as no, before version 9. Version 9.",
                false, false},
               {"receivedShareID", K::text, "UUID",
                "For a record received from a share, the share it was claimed from. Absent for this account's own "
                "records. "
                "Version 11.",
                false, false},
               {"receivedFromAccountID", K::text, "UUID",
                "For a received record, the account that sent it. Version 11.", false, false},
               {"receivedAt", K::text, "timestamp", "For a received record, when it was shared. Version 11.", false,
                false},
               {"receivedHow", K::text, "one of",
                "For a received record, \"link\" or \"ongoing\", by every meeting the two are both in. Version 11.",
                false, false},
               {"keptBackFromSharing", K::integer, "yes or no",
                "\"Don't share this one\": a record kept back from every meeting shared with its speakers. Absent, "
                "which "
                "reads as no. Version 11.",
                false, false},
               {"receivedFrom", K::text, "text",
                "For a received record, the name its sender shared it under, from its details: the list row's "
                "\"from\". "
                "Version 12.",
                false, false},
           },
           DeviceColumn::inDiagram),
       false},
      {"people", "One row per person, shared across records; one is the user.",
       libraryRow(
           rowMadeOnItsDevice,
           {
               {"name", K::text, "text", "The person's name, as it was given.", false, false},
               {"nameKey", K::text, "text",
                "The name trimmed, its spaces collapsed and lower-cased: how two names are found to be one person.",
                false, false},
               {"isUser", K::integer, "yes or no", "Whether this person is the user. One person is.", false, false},
               {"voiceProfileID", K::text, "UUID", "The voice profile the app has for them. Absent until then.", false,
                false},
               {"lastAppearedAt", K::text, "timestamp",
                "The start of the newest record the person appears in. Absent while they appear in none.", false,
                false},
               {"mergedIntoID", K::text, "UUID",
                "For a person merged into another from the People screen, that person; with `deletedAt` set. Absent "
                "otherwise. Version 7.",
                false, false},
               {"accountID", K::text, "UUID",
                "The person's Tallowmere account, once pinned from a share: the tie for every meeting shared, never a "
                "name. Version 11.",
                false, false},
               {"sharePublicKey", K::text, "text",
                "The account's pinned public key, base64url of its 65 bytes, as first learned through a link share's "
                "key. "
                "Version 11.",
                false, false},
               {"pinnedAt", K::text, "timestamp", "When the account was pinned. Version 11.", false, false},
               {"sharingState", K::text, "one of",
                "Every meeting the two are both in: \"asked\", \"on\", \"paused\" or \"stopped\", mirrored from the "
                "service. Absent when never asked. Version 11.",
                false, false},
               {"sharingAgreementID", K::text, "UUID", "The service's agreement with that account. Version 11.", false,
                false},
           }),
       false},
      {"recordPeople", "Who is in which record, and as what: the join between records and people.",
       libraryRow(rowMadeOnItsDevice,
                  {
                      {"recordID", K::text, "UUID", "The record.", false, true},
                      {"personID", K::text, "UUID", "The person.", false, true},
                      {"role", K::text, "one of",
                       "\"attendee\", \"speaker\" or \"user\": the person's part in the record.", false, false},
                      {"attendeeID", K::text, "UUID", "For an attendee: their id in the details file.", false, false},
                      {"voiceID", K::text, "UUID", "For a speaker: the voice's id in the transcript.", false, false},
                  }),
       false},
      {"series", "A recurring meeting a record belongs to, inside a project. Empty until then.",
       libraryRow(
           rowMadeOnItsDevice,
           {
               {"name", K::text, "text", "The series' name.", false, false},
               {"projectID", K::text, "UUID",
                "The project the series belongs to. Absent until given. `groupID` before version 3.", false, true},
           }),
       false},
      {"projects", "The widest division of the records: Personal, Work, Study or one the user makes. Empty until then.",
       libraryRow(rowMadeOnItsDevice,
                  {
                      {"name", K::text, "text", "The project's name.", false, false},
                  }),
       false},
      {"places", "Where a recording was made. Empty until then.",
       libraryRow(rowMadeOnItsDevice,
                  {
                      {"recordID", K::text, "UUID", "The record.", false, true},
                      {"latitude", K::real, "number", "Where the recording was made.", false, false},
                      {"longitude", K::real, "number", "Where the recording was made.", false, false},
                      {"name", K::text, "text", "The place's name, as the device gave it.", false, false},
                  }),
       false},
      {"images",
       "One row per image of a record: a screenshot from the meeting window, a still from the screen recording, a "
       "picture dropped on the record, or an attendees screenshot read for names; mirrored from the record's details "
       "file, which is the truth. Never a pixel.",
       libraryRow(
           "The row: the image's id in the details file, made on the device that kept it.",
           {
               {"recordID", K::text, "UUID", "The record.", false, true},
               {"kind", K::text, "one of", "\"screenshot\", \"photo\", \"dropped\", \"still\" or \"attendees\".", false,
                false},
               {"fileName", K::text, "text",
                "The image's file under the record folder's \"images/\", named by the app from the id and the image's "
                "format.",
                false, true},
               {"time", K::real, "seconds",
                "The recording time the image belongs to. Absent for an image added later with no time.", false, false},
               {"bytes", K::integer, "whole number", "The file's size.", false, false},
               {"pixelWidth", K::integer, "whole number", "The image's width in pixels.", false, false},
               {"pixelHeight", K::integer, "whole number", "Its height in pixels.", false, false},
               {"namesRead", K::integer, "whole number",
                "For the kind \"attendees\": how many names were read from it. Absent otherwise.", false, false},
               {"namesAdded", K::integer, "whole number",
                "For the kind \"attendees\": how many of them were added to the record. Absent otherwise.", false,
                false},
           }),
       false},
      {"photos", "A photo taken during a recording. Empty until then.",
       libraryRow(rowMadeOnItsDevice,
                  {
                      {"recordID", K::text, "UUID", "The record.", false, true},
                      {"assetIdentifier", K::text, "text", "The photo in the photo library.", false, false},
                      {"takenAt", K::text, "timestamp", "When it was taken.", false, false},
                  }),
       false},
      {"shares",
       "A record shared with another person, by a link or by every meeting two people are both in, as this computer "
       "made or received it. Version 11.",
       libraryRow(
           "The row and the share: a UUID made on the device that made it, which the service keeps as the share's id.",
           {
               {"recordID", K::text, "UUID", "The record shared.", false, true},
               {"personID", K::text, "UUID", "The person it was shared with.", false, true},
               {"kind", K::text, "one of",
                "\"link\", its key in the link, or \"standing\", its key wrapped to the person's pinned public key.",
                false, false},
               {"state", K::text, "one of",
                "\"pending\" until sent, \"sent\", \"claimed\", \"withdrawn\", or \"deleted\" once the other side "
                "deleted "
                "the record.",
                false, false},
               {"key", K::text, "text",
                "A link share's one-time key, base64url, which the link carries and nothing else on this computer: "
                "never "
                "in the diagnostics file, the log, an event or the ledger. Absent for a standing share.",
                false, false},
               {"link", K::text, "text", "A link share's address, with its key in the fragment.", false, false},
               {"sentVia", K::text, "one of",
                "The app the link was handed to: \"messages\", \"mail\", \"copy\" or \"other\".", false, false},
               {"asksOngoing", K::integer, "yes or no",
                "Whether the link asked to share every meeting the two are both in.", false, false},
               {"withImages", K::integer, "yes or no", "Whether the copy carries the record's images.", false, false},
               {"sentAt", K::text, "timestamp", "When the copy reached the service.", false, false},
               {"claimedAt", K::text, "timestamp", "When it was claimed.", false, false},
               {"claimedByAccountID", K::text, "UUID", "The account that claimed it.", false, false},
               {"otherDeletedAt", K::text, "timestamp",
                "When the other side deleted the record, which deletes it here too.", false, false},
               {"lastCode", K::text, "text", "The last error code (an `ErrorCode` code text) a send of it met.", false,
                false},
               {"leftWithThemAt", K::text, "timestamp",
                "When the person chose \"Leave it with them\" for a record shared by every meeting whose speaker was "
                "renamed away, so that it is not asked again. Version 12.",
                false, false},
               {"provedAccountID", K::text, "UUID",
                "The account this computer itself established as the share's other side: for a link share, the account "
                "in "
                "the claimant's receipt, which this computer opened with the link's key; for a share by every meeting, "
                "the "
                "pinned account it was sealed to. Never the service's word, which `claimedByAccountID` is: only this "
                "account's seal of a deletion of the record is believed. Absent until established. Version 13.",
                false, false},
           }),
       false},
      {"turnRecords",
       "The records whose lines `turns` holds, each once, numbered for the lines to name them by: a line names its "
       "record by this small number rather than by the record's id. Derived, like the lines. Version 16.",
       {
           {"id", K::integer, "integer", "The number the lines name the record by.", true, false},
           {"recordID", K::text, "UUID", "The record.", false, true},
       },
       false},
      {"turnSpeakers",
       "The speaker keys of the lines in `turns`, each once, numbered for the lines to name them by. Derived, like "
       "the lines. Version 16.",
       {
           {"id", K::integer, "integer", "The number the lines name the speaker by.", true, false},
           {"speaker", K::text, "text", "The person's id, or \"voice:3\" for a voice with no name.", false, false},
       },
       false},
      {"turnWords",
       "The pieces of the lines' words, each once, numbered for the lines to name them by: a line's text split at "
       "every space. Derived, like the lines; a piece is never removed. Version 18.",
       {
           {"id", K::integer, "integer", "The number the lines name the piece by.", true, false},
           {"word", K::text, "text", "The piece: the text between two spaces of a line, punctuation included.", false,
            false},
       },
       false},
      {"turns",
       "Every transcript's spoken lines, one row per line as the Markdown copy joins them, kept once: what the "
       "full-text index `turnIndex` is built over, derived from the transcript files and rebuilt from them. The "
       "row's id orders the whole table as search answers it (latest recording first, then each recording's lines "
       "by start). Version 15.",
       {
           {"id", K::integer, "integer", "The line's place in the search order.", true, false},
           {"recordRef", K::integer, "integer",
            "The record the line belongs to: its number in `turnRecords`. Version 16.", false, true},
           {"start", K::real, "seconds", "Where the line starts, in recording time.", false, false},
           {"speakerRef", K::integer, "integer",
            "Who spoke: the number of the speaker key in `turnSpeakers`. Version 16.", false, true},
           {"words", K::blob, "line words",
            "What was said in the line: the numbers of its pieces in `turnWords`, in order, each a variable-length "
            "integer (seven bits a byte, lowest first); the pieces joined with single spaces are the text. Version 18.",
            false, true},
       },
       false},
      {"turnIndex",
       "The full-text index over what was said in `turns`: an FTS5 table with the \"unicode61\" tokeniser and "
       "diacritics removed that keeps no content of its own (the lines' texts are handed to it by triggers on "
       "`turns`), so the lines are stored once. Search matches what was said only, never the speaker key. "
       "Version 18: no longer reads its content from `turns`.",
       {
           {"text", K::text, "text", "What was said in the line.", false, false},
       },
       true},
      {"recordWords",
       "Which records say which words: an FTS5 table with one row per record that has lines, its rowid the record's "
       "number in `turnRecords`, holding every line of the record, one per line break. Its tokeniser, "
       "\"recordLines\", reads each line with the tokeniser of `turnIndex` and keeps every word of a line at the "
       "line's place, so the table knows which lines of a record say a word: a word said in every record is found "
       "from one entry a record instead of one a line, and words said on one line are told from words said on two. "
       "It keeps no content; written with the record's lines, and a record's row is removed with the words it had, "
       "read from its lines before they go. Version 19.",
       {
           {"text", K::text, "text", "Every line of the record, one after another.", false, false},
       },
       true,
       "recordLines remove_diacritics 2"},
      {"wordRecords",
       "Which records say each word, without where: an FTS5 table like `recordWords`, its rows the same records with "
       "the same lines and tokeniser, that keeps no places, only which rows say each word. A search for one word "
       "reads a few bytes a record here where `recordWords` holds every line of the record that says it. Written "
       "and removed with `recordWords`. Version 21.",
       {
           {"text", K::text, "text", "Every line of the record, one after another.", false, false},
       },
       true,
       "recordLines remove_diacritics 2",
       false},
      {"devices",
       "The devices the store knows, starting with this one, whose row is made at the first open and kept at every "
       "launch.",
       {
           {"id", K::text, "UUID", "The device: its id, made on it and kept in the secret store with the install id.",
            true, false},
           {"createdAt", K::text, "timestamp", "When the row was made.", false, false},
           {"updatedAt", K::text, "timestamp", "When anything in the row last changed.", false, false},
           {"deletedAt", K::text, "timestamp", "Absent unless the row was removed.", false, false},
           {"deviceID", K::text, "UUID", "The device that last changed the row: this one, for its own row.", false,
            false},
           {"kind", K::text, "one of",
            "The kind of device: \"linux\" for this computer; the column also allows \"mac\", \"iphone\" and \"web\".",
            false, false},
           {"name", K::text, "text",
            "The device's name as its system gives it, such as the computer's name. The user's content: it never "
            "leaves the store. Refreshed at every launch.",
            false, false},
           {"firstSeenAt", K::text, "timestamp", "When the store first saw the device.", false, false},
           {"lastSeenAt", K::text, "timestamp", "When it last saw it: every launch on this device.", false, false},
       },
       false},
      {"events",
       "A durable, content-free copy of every usage event recorded on this device, written as it is queued, never "
       "changed or deleted.",
       {
           {"id", K::text, "UUID", "The row, made when the event is written; a queued event has no id of its own.",
            true, false},
           {"createdAt", K::text, "timestamp", "When the row was written: as the event was queued.", false, false},
           {"updatedAt", K::text, "timestamp", "The same; an event is never changed.", false, false},
           {"deletedAt", K::text, "timestamp", "Always absent: nothing deletes an event.", false, false},
           {"deviceID", K::text, "UUID", "The device the event was recorded on.", false, true},
           {"name", K::text, "text", "The event's name, from the usage-event vocabulary.", false, false},
           {"at", K::text, "timestamp", "When it happened, in UTC, as the queue has it.", false, false},
           {"installID", K::text, "UUID", "The envelope: this installation.", false, false},
           {"appVersion", K::text, "text", "The envelope: the app's version.", false, false},
           {"build", K::text, "text", "The envelope: the build number.", false, false},
           {"osVersion", K::text, "text", "The envelope: the system's version.", false, false},
           {"machineClass", K::text, "text", "The envelope: the class of machine, such as its processor architecture.",
            false, false},
           {"locale", K::text, "text", "The envelope: the locale's identifier.", false, false},
           {"configVersion", K::text, "text",
            "The envelope: the remote configuration's version, empty until there is one.", false, false},
           {"appID", K::text, "text", "The envelope: the app's id.", false, false},
           {"properties", K::text, "text",
            "The event's own fields, as the JSON object the queue writes, with sorted keys: the property names and "
            "words of the usage-event vocabulary, counts and yes or no. Never a title, a name, a path or a word of a "
            "transcript.",
            false, false},
       },
       false},
      {"syncObjects",
       "One row per object this device knows the service holds or owes it: a record's details file, its transcript or "
       "one of its images. Never a byte of the object. Version 8.",
       {
           {"id", K::text, "text",
            "The object as its kind and id, \"details/<record id>\", \"transcript/<record id>\" or \"image/<image "
            "id>\".",
            true, false},
           {"createdAt", K::text, "timestamp", "When the row was made.", false, false},
           {"updatedAt", K::text, "timestamp", "When the row last changed.", false, false},
           {"deletedAt", K::text, "timestamp",
            "Absent unless the object is a tombstone on the service, sent or received.", false, false},
           {"deviceID", K::text, "UUID", "The device that last changed the row: this one.", false, true},
           {"kind", K::text, "one of", "\"details\", \"transcript\" or \"image\".", false, false},
           {"recordID", K::text, "UUID", "The record the object belongs to.", false, true},
           {"sentUpdatedAt", K::text, "text",
            "The `updatedAt` of the copy this device and the service hold alike, as the file writes it, character for "
            "character: a file whose `updatedAt` differs has an edit to send. Absent until one is.",
            false, false},
           {"revision", K::integer, "whole number",
            "The service's revision of the object this device holds: a change of that revision or older is this "
            "device's own and is skipped.",
            false, false},
           {"pendingSince", K::text, "timestamp",
            "When an edit began waiting to be sent, while it waits. Absent otherwise.", false, false},
           {"lastCode", K::text, "text",
            "The code of the last refusal for the object (an `ErrorCode` code text), such as \"format.newer_version\"; "
            "absent after a success.",
            false, false},
       },
       false},
      {"recordingFiles",
       "One row per recording file of a record, an audio track, the screen recording or the camera recording, made on "
       "this device or another, and where it stands in sync: never a byte of the file and never its name's words "
       "beyond the app's own file names. Version 10.",
       {
           {"id", K::text, "UUID",
            "The file's id: a name-based UUID (version 5) over the record's id, the kind and the file name.", true,
            false},
           {"createdAt", K::text, "timestamp", "When the row was made.", false, false},
           {"updatedAt", K::text, "timestamp", "When the row last changed.", false, false},
           {"deletedAt", K::text, "timestamp", "Absent unless the file was deleted and its tombstone sent or received.",
            false, false},
           {"deviceID", K::text, "UUID", "The device that last changed the row: this one.", false, true},
           {"recordID", K::text, "UUID", "The record the file belongs to.", false, true},
           {"kind", K::text, "one of", "\"audio\", \"screen\" or \"camera\".", false, false},
           {"fileName", K::text, "text",
            "The app's own name for the file: \"microphone.caf\", \"system.caf\", \"file.caf\", \"screen.mp4\" or "
            "\"camera.mp4\".",
            false, false},
           {"source", K::text, "one of",
            "\"recorded\" or \"imported\" for a file this device made, which it alone sends; \"downloaded\" for a copy "
            "fetched from the service, which is never sent and may be removed; absent for a file on another device.",
            false, false},
           {"size", K::integer, "whole number", "The file's length in bytes, before sealing.", false, false},
           {"state", K::text, "one of",
            "\"waiting\", \"sending\", \"sent\", \"onService\", \"stillOnMaker\", \"downloading\", \"downloaded\", "
            "\"noRoom\", \"unreadable\" or \"failed\".",
            false, false},
           {"uploadID", K::text, "UUID",
            "The service's upload while the file is being sent, so that it resumes from the parts the service holds. "
            "Absent otherwise.",
            false, false},
           {"partsDone", K::integer, "whole number", "The parts sent, or fetched, so far.", false, false},
           {"revision", K::integer, "whole number", "The service's revision of the file's row, once there is one.",
            false, false},
           {"objectSize", K::integer, "whole number",
            "The sealed object's size on the service, for a file another device sent.", false, false},
           {"sentAt", K::text, "timestamp", "When this device finished sending the file.", false, false},
           {"downloadedAt", K::text, "timestamp", "When this device finished fetching its copy.", false, false},
           {"lastPlayedAt", K::text, "timestamp",
            "When a downloaded copy was last played, for removing the least recently played first.", false, false},
           {"lastCode", K::text, "text",
            "The code of the last failure (an `ErrorCode` code text), such as \"sync.recording_send_failed\"; absent "
            "after a success.",
            false, false},
           {"accountID", K::text, "UUID",
            "The account the file's sync belongs to: a downloaded copy belongs to the account that fetched it.", false,
            false},
       },
       false},
      {"heldDeletions",
       "One row per record whose deletion reached this computer from the service and was not carried out: held until "
       "the person answers, or kept by their answer. Never a title or a name. Version 13.",
       {
           {"id", K::text, "UUID", "The record held, one row a record.", true, false},
           {"createdAt", K::text, "timestamp", "When the deletion was first seen and held.", false, false},
           {"updatedAt", K::text, "timestamp", "When the row last changed.", false, false},
           {"deletedAt", K::text, "timestamp",
            "Absent unless the row was removed: the deletion was carried out, by a seal that proved it later or by the "
            "person's answer.",
            false, false},
           {"deviceID", K::text, "UUID", "The device that last changed the row: this one.", false, true},
           {"revision", K::integer, "whole number",
            "The service's revision of the record's tombstone as held; 0 for a deletion that came with no tombstone, "
            "as with Sync off.",
            false, false},
           {"reason", K::text, "one of",
            "\"shared_unproved\", a shared record's deletion with no seal this computer could verify; or \"many\", one "
            "of more than ten proved deletions within an hour.",
            false, false},
           {"otherAccountID", K::text, "UUID",
            "The account this computer itself knows it shared the record with, when it knows one, for the question's "
            "words. Never the service's word.",
            false, false},
           {"answer", K::text, "one of",
            "\"kept\" once the person chose Keep: the record stays on this computer only and no longer syncs. Absent "
            "while the question waits.",
            false, false},
           {"answeredAt", K::text, "timestamp", "When the person answered.", false, false},
       },
       false},
      {"folderStamps",
       "One row per record whose folder's documents the store was last filled from: how the folder looked then, so "
       "that a scan reads the documents again only when they were written since. This computer's own: never synced "
       "or shared. Version 14.",
       {
           {"recordID", K::text, "UUID", "The record.", true, true},
           {"stamp", K::text, "text",
            "The folder's change times and the identity, size and modification time of its details, result and "
            "transcript files, as the scan saw them before reading them.",
            false, false},
           {"contents", K::text, "text",
            "A digest of each of those documents as they were then, which says whether a folder whose stamp "
            "differs (copied elsewhere) holds the same documents. Version 23.",
            false, false},
       },
       false},
      {"deletionMoments",
       "One row per record deleted here on the service's word within the last hour, by the record sync or the "
       "sharing pass: the hourly limit counts them, so that starting again grants no new deletions. This "
       "computer's own. Version 17.",
       {
           {"id", K::integer, "whole number", "The row, in the order the deletions were carried out.", true, false},
           {"atMilliseconds", K::integer, "whole number",
            "When the deletion was carried out, in milliseconds since 1970 UTC.", false, false},
       },
       false},
      {"partnersSeen",
       "One row per account signed in here: the newest revision of its sealed partners file this computer has read "
       "or written, so that the service cannot hand back an older one, or none at all, as current. This "
       "computer's own. Version 17.",
       {
           {"accountID", K::text, "UUID", "The account.", true, false},
           {"revision", K::integer, "whole number", "The highest revision of the file seen.", false, false},
           {"digest", K::text, "text",
            "The SHA-256 of that revision's sealed bytes as lower-case hex: the same revision with other bytes is "
            "not the file seen.",
            false, false},
       },
       false},
  };
  // Returned by reference, so no call copies the list or its strings. A caller that stores the
  // result in a plain `auto` variable makes a full copy of every table; `const auto&` keeps to the
  // shared one.
  return all;
}

}  // namespace tallowmere
