/*
 * Pairs versions 5 to 9 of the details document with the upgrade steps that lead up to each, and
 * picks a version from what a recording's details contain. The table in detailsSteps covers
 * versions 1 to 4, and stepsUpTo extends a copy of it for each later version. The kinds are built
 * on first use, and callers share them by reference.
 */
#include "core/Formats/DetailsFileKinds.hpp"

#include <algorithm>

#include "core/Formats/RecordingDetailsCoding.hpp"

namespace tallowmere::FileKinds {

namespace {

using marlowgate::JSONArray;
using marlowgate::JSONObject;
using marlowgate::JSONValue;
using marlowgate::UpgradeStep;

bool nothingToDo(JSONObject&) { return true; }

// The shared steps followed by do-nothing steps up to `version` - 1: versions 5 to 8 only added
// optional members, so their documents read unchanged.
std::vector<UpgradeStep> stepsUpTo(std::int64_t version) {
  // Copies the shared table, so the steps appended here never reach it. Version 5 appends nothing;
  // version 9 appends steps from 5, 6, 7 and 8.
  auto steps = detailsSteps();
  for (std::int64_t from = 5; from < version; ++from) steps.push_back(UpgradeStep{from, nothingToDo});
  return steps;
}

// The details file of one version, read with the steps up to it; made once for the run.
template <std::int64_t Version>
const DetailsKind& detailsKindOfVersion() {
  // Each Version instantiates its own static, so the five kinds stay separate and their references
  // remain valid between calls.
  static const DetailsKind kind(detailsName, Version, stepsUpTo(Version));
  return kind;
}

}  // namespace

const std::vector<UpgradeStep>& detailsSteps() {
  static const std::vector<UpgradeStep> steps = {
      {1,
       [](JSONObject& o) {
         // Overwrites any value already stored under these names.
         o.insert_or_assign("marks", JSONValue(JSONArray{}));
         o.insert_or_assign("screenshotsRead", JSONValue(0));
         o.insert_or_assign("attendeesFromScreenshots", JSONValue(0));
         return true;
       }},
      {2,
       [](JSONObject& o) {
         o.insert_or_assign("extensions", JSONValue(JSONArray{}));
         return true;
       }},
      {3, nothingToDo},
      {4,
       [](JSONObject& o) {
         o.insert_or_assign("source", JSONValue("recorded"));
         o.insert_or_assign("images", JSONValue(JSONArray{}));
         return true;
       }},
  };
  return steps;
}

const DetailsKind& recordingDetailsWithoutJoins() { return detailsKindOfVersion<5>(); }
const DetailsKind& recordingDetailsMerged() { return detailsKindOfVersion<6>(); }
const DetailsKind& recordingDetailsWithReason() { return detailsKindOfVersion<7>(); }
const DetailsKind& recordingDetailsReceived() { return detailsKindOfVersion<8>(); }
const DetailsKind& recordingDetails() { return detailsKindOfVersion<9>(); }

// Tests run from the highest version down, and the first match decides: joins together with a
// device reason gives 7, joins alone 6, none of these 5.
const DetailsKind& detailsKind(const RecordingDetails& details) {
  // Received details never reach the track and join tests below.
  if (details.received) return details.received->fromAccountID ? recordingDetails() : recordingDetailsReceived();
  bool anyReason = std::any_of(details.tracks.begin(), details.tracks.end(), [](const auto& track) {
    return std::any_of(track.devices.begin(), track.devices.end(), [](const auto& d) { return d.reason.has_value(); });
  });
  if (anyReason) return recordingDetailsWithReason();
  if (details.joins) return recordingDetailsMerged();
  return recordingDetailsWithoutJoins();
}

}  // namespace tallowmere::FileKinds
