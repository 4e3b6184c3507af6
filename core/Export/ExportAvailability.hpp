#pragma once

namespace tallowmere {

// Whether the open record can be exported on its own.
enum class ExportAvailability {
  available,     // one record is open and its transcript (or its finding of no speech) can be written
  noTranscript,  // the open record shows no transcript yet, or never will
  selection,     // several records are selected, or none is open
};

}  // namespace tallowmere
