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
  auto steps = detailsSteps();
  for (std::int64_t from = 5; from < version; ++from) steps.push_back(UpgradeStep{from, nothingToDo});
  return steps;
}

}  // namespace

const std::vector<UpgradeStep>& detailsSteps() {
  static const std::vector<UpgradeStep> steps = {
      {1,
       [](JSONObject& o) {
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

const DetailsKind& recordingDetailsWithoutJoins() {
  static const DetailsKind kind(detailsName, 5, stepsUpTo(5));
  return kind;
}
const DetailsKind& recordingDetailsMerged() {
  static const DetailsKind kind(detailsName, 6, stepsUpTo(6));
  return kind;
}
const DetailsKind& recordingDetailsWithReason() {
  static const DetailsKind kind(detailsName, 7, stepsUpTo(7));
  return kind;
}
const DetailsKind& recordingDetailsReceived() {
  static const DetailsKind kind(detailsName, 8, stepsUpTo(8));
  return kind;
}
const DetailsKind& recordingDetails() {
  static const DetailsKind kind(detailsName, 9, stepsUpTo(9));
  return kind;
}

const DetailsKind& detailsKind(const RecordingDetails& details) {
  if (details.received) return details.received->fromAccountID ? recordingDetails() : recordingDetailsReceived();
  bool anyReason = std::any_of(details.tracks.begin(), details.tracks.end(), [](const auto& track) {
    return std::any_of(track.devices.begin(), track.devices.end(), [](const auto& d) { return d.reason.has_value(); });
  });
  if (anyReason) return recordingDetailsWithReason();
  if (details.joins) return recordingDetailsMerged();
  return recordingDetailsWithoutJoins();
}

}  // namespace tallowmere::FileKinds
