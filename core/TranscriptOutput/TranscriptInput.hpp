#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Formats/RecordingDetails.hpp"
#include "core/Transcript/Transcript.hpp"

namespace tallowmere {

struct TranscriptionResult;

// Everything known about one recording's transcript that its presentations are built from.
struct TranscriptInput {
  std::vector<Transcript::Turn> turns;
  std::vector<Transcript::Voice> voices;
  std::map<base::UUID, std::string> names;
  std::set<base::UUID> notParticipants;
  std::string userName;
  marlowgate::Timestamp startedAt;
  std::string title;
  std::vector<std::string> attendees;
  std::vector<RecordingDetails::Cut> cuts;
  double length = 0;
  std::vector<Transcript::Gap> gaps;
  std::vector<RecordingDetails::Join> joins;

  bool operator==(const TranscriptInput&) const = default;

  static TranscriptInput fromTranscript(const Transcript& transcript, std::string userName,
                                        marlowgate::Timestamp startedAt, std::string title,
                                        std::vector<std::string> attendees, std::vector<RecordingDetails::Cut> cuts,
                                        double length, std::vector<RecordingDetails::Join> joins);
  // A record's transcript with what its details say: start, title, the attendees present, cuts,
  // length and joins.
  static TranscriptInput fromRecord(const Transcript& transcript, const RecordingDetails& details,
                                    std::string userName);
  // From a working result, before a transcript is made: no gaps and no joins.
  static TranscriptInput fromResult(const TranscriptionResult& result, std::map<base::UUID, std::string> names,
                                    std::set<base::UUID> notParticipants, std::string userName,
                                    marlowgate::Timestamp startedAt, std::string title,
                                    std::vector<std::string> attendees, std::vector<RecordingDetails::Cut> cuts,
                                    double length);
};

}  // namespace tallowmere
