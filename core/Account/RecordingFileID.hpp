#pragma once

#include <string_view>

#include "base/UUID.hpp"

namespace tallowmere {

// The stable identifier of one recording file, the same on every computer of the account: a
// name-based (version 5) identifier of "<record, lower case>/<kind>/<file name>" in the namespace
// 5b0e2c7a-4f1d-4c8e-9a3b-6d2f1e8c7b40. A computer that meets an identifier on the service finds
// the file's name by trying the few names its kind can have.
namespace RecordingFileID {

const base::UUID& nameSpace();
base::UUID make(const base::UUID& recordID, std::string_view kind, std::string_view fileName);

}  // namespace RecordingFileID

}  // namespace tallowmere
