/*
 * Declares the overloads that turn the details document and its nested records into JSON and back.
 * A `decode` fills the value it is given from an `ObjectReader`, and an `encode` takes its value
 * as const and puts it into an `ObjectWriter`. The nested names are aliases of structs in this
 * same namespace, which is why the overloads must stay here to be found by argument type.
 */
#pragma once

// The JSON form of the details document and its records, found by the formats package's readers
// and writers through argument-dependent lookup. Include this (not only RecordingDetails.hpp)
// wherever a details value is coded.

#include "core/Formats/RecordingDetails.hpp"
#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere {

using marlowgate::ObjectReader;
using marlowgate::ObjectWriter;

// Returns nothing: a failure is held by the reader, so a caller must ask `in.failed()` before it
// relies on `d`, which may be only partly filled.
void decode(ObjectReader& in, RecordingDetails& d);
void encode(ObjectWriter& out, const RecordingDetails& d);

void decode(ObjectReader& in, RecordingDetails::Silence& r);
void encode(ObjectWriter& out, const RecordingDetails::Silence& r);
void decode(ObjectReader& in, RecordingDetails::Device& r);
void encode(ObjectWriter& out, const RecordingDetails::Device& r);
void decode(ObjectReader& in, RecordingDetails::Track& r);
void encode(ObjectWriter& out, const RecordingDetails::Track& r);
void decode(ObjectReader& in, RecordingDetails::SourceSwitch& r);
void encode(ObjectWriter& out, const RecordingDetails::SourceSwitch& r);
void decode(ObjectReader& in, RecordingDetails::OffStretch& r);
void encode(ObjectWriter& out, const RecordingDetails::OffStretch& r);
void decode(ObjectReader& in, RecordingDetails::Screen& r);
void encode(ObjectWriter& out, const RecordingDetails::Screen& r);
// Not the `Device` above: this one holds a camera's `kind` and `name`, while a track's device
// holds `at`, `kind` and `reason`.
void decode(ObjectReader& in, RecordingDetails::Camera::Device& r);
void encode(ObjectWriter& out, const RecordingDetails::Camera::Device& r);
void decode(ObjectReader& in, RecordingDetails::Camera& r);
void encode(ObjectWriter& out, const RecordingDetails::Camera& r);
void decode(ObjectReader& in, RecordingDetails::Attendee& r);
void encode(ObjectWriter& out, const RecordingDetails::Attendee& r);
void decode(ObjectReader& in, RecordingDetails::Mark& r);
void encode(ObjectWriter& out, const RecordingDetails::Mark& r);
void decode(ObjectReader& in, RecordingDetails::Cut& r);
void encode(ObjectWriter& out, const RecordingDetails::Cut& r);
void decode(ObjectReader& in, RecordingDetails::Extension& r);
void encode(ObjectWriter& out, const RecordingDetails::Extension& r);
void decode(ObjectReader& in, RecordingDetails::SystemEvent& r);
void encode(ObjectWriter& out, const RecordingDetails::SystemEvent& r);
void decode(ObjectReader& in, RecordingDetails::RaisedError& r);
void encode(ObjectWriter& out, const RecordingDetails::RaisedError& r);
// Besides reading the fields, this one and the one for `Image` fail the reader when the stored
// file name is not a plain name.
void decode(ObjectReader& in, RecordingDetails::ImportedFile& r);
void encode(ObjectWriter& out, const RecordingDetails::ImportedFile& r);
void decode(ObjectReader& in, RecordingDetails::Image& r);
void encode(ObjectWriter& out, const RecordingDetails::Image& r);
void decode(ObjectReader& in, RecordingDetails::Join& r);
void encode(ObjectWriter& out, const RecordingDetails::Join& r);
void decode(ObjectReader& in, RecordingDetails::Received& r);
void encode(ObjectWriter& out, const RecordingDetails::Received& r);

}  // namespace tallowmere
