/*
 * Turns the records of one recording into output. Each overload hands its record and the caller's
 * writer to the same call, writing::fields, so no overload names keys or members and a new field
 * needs no change here. These definitions stand apart from the header, which only declares the
 * writer's class; the full writer is included here.
 */
#include "core/DiagnosticsFile/DiagnosticsRecording.hpp"

#include "core/DiagnosticsFile/DiagnosticsWriting.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere::diagnostics {

// The fields called here is a function in the namespace writing, not the static tuple of the same
// name inside the record.
void encode(marlowgate::ObjectWriter& out, const Problem& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const Cut& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const Silence& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const Device& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const Track& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const SourceSwitch& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const SystemEvent& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const RaisedError& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const Meeting& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const OffStretch& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const Screen& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const Images& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const Camera& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const SentPart& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const EchoSegments& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const Voice& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const Transcription& record) { writing::fields(out, record); }

void encode(marlowgate::ObjectWriter& out, const Transcript& record) { writing::fields(out, record); }

// The root of the tree; the types it nests have their own overloads above. A definition whose
// parameters differ from the header's declaration would compile as a further overload and leave
// the declared one undefined until linking.
void encode(marlowgate::ObjectWriter& out, const Recording& record) { writing::fields(out, record); }

}  // namespace tallowmere::diagnostics
