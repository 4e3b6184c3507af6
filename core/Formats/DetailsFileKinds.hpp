#pragma once

#include <vector>

#include "core/Formats/RecordingDetails.hpp"
#include "packages/formats/FileKind.hpp"

namespace tallowmere {

using DetailsKind = marlowgate::FileKind<RecordingDetails>;

// The five kinds of "details.json", all named "recording-details". Every reader decodes as the
// current one (version 9); the lower ones exist only so that a document is written at the lowest
// version whose readers can hold everything it carries, and older programs keep reading it.
namespace FileKinds {

inline constexpr const char* detailsName = "recording-details";

// The upgrades of versions 1 to 4, shared by every kind.
const std::vector<marlowgate::UpgradeStep>& detailsSteps();

const DetailsKind& recordingDetailsWithoutJoins();  // 5
const DetailsKind& recordingDetailsMerged();        // 6: "joins"
const DetailsKind& recordingDetailsWithReason();    // 7: a device "reason" in a track
const DetailsKind& recordingDetailsReceived();      // 8: "received"
const DetailsKind& recordingDetails();              // 9: "received.fromAccountID"; the current kind

// The kind to write these details as.
const DetailsKind& detailsKind(const RecordingDetails& details);

}  // namespace FileKinds

}  // namespace tallowmere
