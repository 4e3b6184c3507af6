/*
 * Derives a recording file's identifier from its record, kind and name alone, so equal inputs give
 * equal identifiers.
 */
#include "core/Account/RecordingFileID.hpp"

#include <string>

#include "core/Account/LowerIDText.hpp"

namespace tallowmere::RecordingFileID {

const base::UUID& nameSpace() {
  // Parsed once, on first use; another value would change each identifier made.
  static const base::UUID value = *base::UUID::fromText("5b0e2c7a-4f1d-4c8e-9a3b-6d2f1e8c7b40");
  return value;
}

base::UUID make(const base::UUID& recordID, std::string_view kind, std::string_view fileName) {
  std::string name = lowerIDText(recordID);
  name.append("/").append(kind).append("/").append(fileName);
  return base::UUID::nameBased(nameSpace(), name);
}

}  // namespace tallowmere::RecordingFileID
