/*
 * Holds the lookups of a saved transcript's names and the coding of its file. One field list
 * serves reading and writing, so the two cannot drift apart. A version 1 document is raised to
 * version 2 before its fields are decoded, and the decoded file name is checked last. Deleted
 * names stay in the list, and the lookups by voice pass over them.
 */
#include "core/Transcript/SavedTranscript.hpp"

#include "base/Files.hpp"
#include "core/Formats/PlainFileName.hpp"
#include "packages/formats/Base64Codec.hpp"
#include "packages/formats/FieldList.hpp"
#include "packages/formats/FileKind.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

// When a voice has several live entries, the last in the list wins. Entries with an empty name or
// marked as not a participant are kept here, unlike in `presentNames`.
std::map<base::UUID, SavedTranscript::Name> SavedTranscript::presentChoices() const {
  std::map<base::UUID, Name> choices;
  for (const auto& entry : names) {
    if (entry.isLive()) choices.insert_or_assign(entry.voiceID, entry);
  }
  return choices;
}

// Gives only names that can be shown: a voice whose sole live entry is empty or not a participant
// is absent from the map.
std::map<base::UUID, std::string> SavedTranscript::presentNames() const {
  std::map<base::UUID, std::string> present;
  for (const auto& entry : names) {
    if (entry.isLive() && !entry.notParticipant && !entry.name.empty())
      present.insert_or_assign(entry.voiceID, entry.name);
  }
  return present;
}

// The entry and the document get the same moment, so the document counts as changed whenever a
// choice is made.
void SavedTranscript::choose(const Choice& choice, const base::UUID& voiceID, const Timestamp& at) {
  chooseVoiceName(names, choice, voiceID, std::nullopt, at);
  updatedAt = at;
}

// Follows the order in which `codeSavedTranscript` codes the fields, with those of each name
// spelled out under "names[]". A field added there needs its path here as well.
const std::vector<std::string>& SavedTranscript::fieldPaths() {
  static const std::vector<std::string> paths = {
      "id",
      "createdAt",
      "updatedAt",
      "recordingID",
      "resultID",
      "state",
      "heldAt",
      "savedAt",
      "fileName",
      "folderBookmark",
      "names[].id",
      "names[].createdAt",
      "names[].updatedAt",
      "names[].deletedAt",
      "names[].voiceID",
      "names[].name",
      "names[].notParticipant",
  };
  return paths;
}

namespace {

// The first version's names had no not-a-participant flag: every name then was a participant's.
bool everyNameAParticipant(marlowgate::JSONObject& document) {
  auto names = document.find("names");
  // A document without a list of names has nothing to convert and still counts as upgraded;
  // entries that are not objects are passed over in the same way.
  if (names == document.end() || !names->second.array()) return true;
  for (auto& name : *names->second.array()) {
    if (auto* object = name.object()) object->insert_or_assign("notParticipant", marlowgate::JSONValue(false));
  }
  return true;
}

}  // namespace

// `Record` is const when writing and mutable when reading. The bookmark is coded by itself because
// its bytes need the Base64 codec, and its place between the two groups sets the field order.
template <typename Coder, typename Record>
void codeSavedTranscript(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, id, createdAt, updatedAt, recordingID, resultID, state, heldAt, savedAt, fileName);
  coder.field("folderBookmark", record.folderBookmark, marlowgate::base64Codec());
  MARLOWGATE_FIELDS(coder, record, names);
}

// A refused file name is only cleared, so the names and the rest of the document are still read.
void decode(marlowgate::ObjectReader& in, SavedTranscript& document) {
  codeSavedTranscript(in, document);
  // The copy's name is only ever joined to its folder: a name that could lead elsewhere is not taken.
  if (document.fileName && !isPlainFileName(*document.fileName)) document.fileName.reset();
}

void encode(marlowgate::ObjectWriter& out, const SavedTranscript& document) { codeSavedTranscript(out, document); }

namespace FileKinds {

const marlowgate::FileKind<SavedTranscript>& savedTranscript() {
  // The kind is built on first use and then shared. 2 is the version it stands for, and the entry
  // for 1 holds the step that raises a document of that version.
  static const marlowgate::FileKind<SavedTranscript> kind("saved-transcript", 2, {{1, everyNameAParticipant}});
  return kind;
}

}  // namespace FileKinds

namespace SavedTranscriptFile {

// The caller gets no reason for a failure, only an absent record.
std::optional<SavedTranscript> read(const std::filesystem::path& folder) {
  return marlowgate::VersionedFile::readRecord(folder / fileName, FileKinds::savedTranscript());
}

std::expected<void, marlowgate::FormatFailure> write(const SavedTranscript& document,
                                                     const std::filesystem::path& folder, const base::UUID& userID) {
  return marlowgate::VersionedFile::write(document, folder / fileName, FileKinds::savedTranscript(), userID);
}

// Failures are dropped, so a caller cannot tell from this whether the file is gone.
void remove(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove(folder / fileName, ignored);
}

}  // namespace SavedTranscriptFile

}  // namespace tallowmere
