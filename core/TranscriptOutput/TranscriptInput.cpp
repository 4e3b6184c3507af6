/*
 * Gathers what the presentations of a transcript read into one TranscriptInput value, from a
 * Transcript or from a TranscriptionResult. fromRecord unpacks a recording's details and hands
 * over to fromTranscript, which reads turns, voices, gaps and both name sets from the Transcript.
 * fromResult gets turns and voices through TranscriptStore and takes the names and
 * non-participants from its caller. Strings and containers passed by value are moved into the
 * result, and no state is kept between calls.
 */
#include "core/TranscriptOutput/TranscriptInput.hpp"

#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere {

TranscriptInput TranscriptInput::fromTranscript(const Transcript& transcript, std::string userName,
                                                marlowgate::Timestamp startedAt, std::string title,
                                                std::vector<std::string> attendees,
                                                std::vector<RecordingDetails::Cut> cuts, double length,
                                                std::vector<RecordingDetails::Join> joins) {
  // Designated initializers must follow the order in which the struct declares its members, so a
  // member moved in the header has to move here and in fromResult too. A member left out would get
  // its default value.
  return TranscriptInput{.turns = transcript.turns,
                         .voices = transcript.voices,
                         .names = transcript.presentNames(),
                         .notParticipants = transcript.notParticipants(),
                         .userName = std::move(userName),
                         .startedAt = startedAt,
                         .title = std::move(title),
                         .attendees = std::move(attendees),
                         .cuts = std::move(cuts),
                         .length = length,
                         .gaps = transcript.gaps,
                         .joins = std::move(joins)};
}

TranscriptInput TranscriptInput::fromRecord(const Transcript& transcript, const RecordingDetails& details,
                                            std::string userName) {
  std::vector<std::string> attendees;
  // Keeps order and repeated names; TranscriptRenderer::block drops the repeats when it builds the
  // header.
  for (const auto& attendee : details.presentAttendees()) attendees.push_back(attendee.name);
  // Absent joins become an empty list, so the input does not tell a record without the field from
  // one with no joins.
  return fromTranscript(transcript, std::move(userName), details.startedAt, details.title, std::move(attendees),
                        details.cuts, details.length.value,
                        details.joins.value_or(std::vector<RecordingDetails::Join>{}));
}

TranscriptInput TranscriptInput::fromResult(const TranscriptionResult& result, std::map<base::UUID, std::string> names,
                                            std::set<base::UUID> notParticipants, std::string userName,
                                            marlowgate::Timestamp startedAt, std::string title,
                                            std::vector<std::string> attendees, std::vector<RecordingDetails::Cut> cuts,
                                            double length) {
  return TranscriptInput{.turns = TranscriptStore::turns(result),
                         .voices = TranscriptStore::voices(result),
                         .names = std::move(names),
                         .notParticipants = std::move(notParticipants),
                         .userName = std::move(userName),
                         .startedAt = startedAt,
                         .title = std::move(title),
                         .attendees = std::move(attendees),
                         .cuts = std::move(cuts),
                         .length = length,
                         .gaps = {},
                         .joins = {}};
}

}  // namespace tallowmere
