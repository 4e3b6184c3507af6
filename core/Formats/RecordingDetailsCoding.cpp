/*
 * Ties the details document and its nested records to their JSON keys, naming the fields of a
 * record in one list that serves reading and writing alike. Plain records give their list straight
 * to a macro; the two videos use functions, because they share a run of members. Imported files
 * and images have a hand-written `decode` that runs the shared list and then checks the file name.
 * The document's own list comes last and also yields `fieldPaths`.
 */
#include "core/Formats/RecordingDetailsCoding.hpp"

#include "core/Formats/PlainFileName.hpp"
#include "packages/formats/RecordCoding.hpp"

namespace tallowmere {

// ---- audio ----

MARLOWGATE_CODED_FIELDS(RecordingDetails::Silence, at, length, cause)

MARLOWGATE_CODED_FIELDS(RecordingDetails::Device, at, kind, reason)

MARLOWGATE_CODED_FIELDS(RecordingDetails::Track, source, format, sampleRate, channels, length, silences,
                        silencesOmittedCount, silencesOmittedLength, devices)

MARLOWGATE_CODED_FIELDS(RecordingDetails::SourceSwitch, at, source, on)

// ---- videos ----

MARLOWGATE_CODED_FIELDS(RecordingDetails::OffStretch, at, length, cause)

namespace {

// The members both videos share, in their order after the screen's display size or the camera's device.
template <typename Coder, typename Video>
void codeVideo(Coder& coder, Video& r) {
  // A member added here enters both the screen and the camera form, so both structs must have it
  // under the same name.
  MARLOWGATE_FIELDS(coder, r, width, height, imagesPerSecond, codec, length, bytes, startedAt, offStretches, onAtStart,
                    removedAt, bytesFreed);
}

template <typename Coder, typename Record>
void codeRecordingDetailsScreen(Coder& coder, Record& record) {
  // The order of these two steps is the order of the keys: display size first, then the shared
  // members.
  MARLOWGATE_FIELDS(coder, record, displayWidth, displayHeight);
  codeVideo(coder, record);
}

template <typename Coder, typename Record>
void codeRecordingDetailsCamera(Coder& coder, Record& record) {
  // `device` is a record of its own, coded by the `Camera::Device` list below, so its `kind` and
  // `name` nest under this key.
  MARLOWGATE_FIELDS(coder, record, device);
  codeVideo(coder, record);
}

}  // namespace

// Takes a function instead of a field list, since the screen's fields come from two lists run one
// after the other.
MARLOWGATE_CODED_BY(RecordingDetails::Screen, codeRecordingDetailsScreen)

MARLOWGATE_CODED_FIELDS(RecordingDetails::Camera::Device, kind, name)

MARLOWGATE_CODED_BY(RecordingDetails::Camera, codeRecordingDetailsCamera)

// ---- people and events ----

MARLOWGATE_CODED_FIELDS(RecordingDetails::Attendee, id, createdAt, updatedAt, deletedAt, name)

MARLOWGATE_CODED_FIELDS(RecordingDetails::Mark, id, createdAt, updatedAt, deletedAt, deletedReason, attendeeID, at)

MARLOWGATE_CODED_FIELDS(RecordingDetails::Cut, at, wallLength, cause)

MARLOWGATE_CODED_FIELDS(RecordingDetails::Extension, at, seconds)

MARLOWGATE_CODED_FIELDS(RecordingDetails::SystemEvent, at, kind)

MARLOWGATE_CODED_FIELDS(RecordingDetails::RaisedError, at, code)

// ---- origin and additions ----

template <typename Coder, typename Record>
void codeRecordingDetailsImportedFile(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, name, kind, sampleRate, bytes, importedAt);
}

// Written by hand for the check after the fields are read. It still runs the list that the writer
// uses, so a field added there reaches both directions.
void decode(ObjectReader& in, RecordingDetails::ImportedFile& r) {
  codeRecordingDetailsImportedFile(in, r);
  // A name from a file can be sent anywhere (exports, sync): it must be a name, not a path.
  if (!in.failed() && !isPlainFileName(r.name)) in.fail("name");
}
// Supplies only the writing half, as `decode` is defined above; a macro that made both would
// define `decode` twice.
MARLOWGATE_WRITTEN_BY(RecordingDetails::ImportedFile, codeRecordingDetailsImportedFile)

template <typename Coder, typename Record>
void codeRecordingDetailsImage(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, id, kind, fileName, time, createdAt, bytes, pixelWidth, pixelHeight, namesRead,
                    namesAdded);
}

// The check waits until the fields have been read without failure, so an earlier failure is not
// followed by a second one about `fileName`.
void decode(ObjectReader& in, RecordingDetails::Image& r) {
  codeRecordingDetailsImage(in, r);
  // Joined to the record's images folder by every reader: only a plain name may come in.
  if (!in.failed() && !isPlainFileName(r.fileName)) in.fail("fileName");
}
// The name check sits in `decode`, so code that fills `fileName` itself must keep to a plain name,
// or the document will be refused when it is read back.
MARLOWGATE_WRITTEN_BY(RecordingDetails::Image, codeRecordingDetailsImage)

MARLOWGATE_CODED_FIELDS(RecordingDetails::Join, at, title, startedAt, engine)

MARLOWGATE_CODED_FIELDS(RecordingDetails::Received, from, sharedAt, how, shareID, fromAccountID)

MARLOWGATE_CODED_FIELDS(RecordingDetails::TranscriptionFailure, code, device, computer, at)

// ---- the document ----

MARLOWGATE_CODED_FIELDS(RecordingDetails, id, createdAt, updatedAt, startedAt, state, endReason, length, title,
                        attendees, marks, cuts, tracks, firstSoundOffset, sourcesAtStart, sourceSwitches, systemEvents,
                        errors, screenshotsRead, attendeesFromScreenshots, maximumReachedAt, maximumSeconds, extensions,
                        transcribeRequestedAt, screen, source, file, images, camera, joins, received,
                        transcriptionFailure)

std::vector<std::string> RecordingDetails::fieldPaths() { return marlowgate::listedPaths<RecordingDetails>(); }

}  // namespace tallowmere
