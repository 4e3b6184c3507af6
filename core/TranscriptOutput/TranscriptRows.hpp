#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Transcript/Transcript.hpp"
#include "packages/formats/CodingDeclarations.hpp"

namespace tallowmere {

// A transcript as a heading and one row per turn, for readers of JSON.
namespace TranscriptRows {

struct Heading {
  std::int64_t speakers = 0;  // distinct voices among the turns, also those missing from the transcript
  std::int64_t turns = 0;
  std::int64_t lengthSeconds = 0;  // whole seconds of the recording
  bool operator==(const Heading&) const = default;
};

struct Speaker {
  std::optional<std::string> name;  // none when unnamed or not a participant
  bool notParticipant = false;
  std::int64_t voiceNumber = 0;  // 0 when the turn's voice is not in the transcript
  bool isUser = false;
  bool operator==(const Speaker&) const = default;
};

// Who spoke, when and what. The time is fixed when the row is made; speaker and text may change.
class Row {
 public:
  Row() = default;
  Row(Speaker speaker, std::string time, std::string text)
      : speaker(std::move(speaker)), text(std::move(text)), time_(std::move(time)) {}

  Speaker speaker;
  std::string text;
  const std::string& time() const { return time_; }

  bool operator==(const Row&) const = default;

 private:
  // The one list of the row's keys, for reading and writing alike.
  template <typename Coder, typename Record>
  friend void codeRow(Coder& coder, Record& record);
  std::string time_;
};

struct Made {
  Heading heading;
  std::vector<Row> rows;
  bool operator==(const Made&) const = default;
};

Made make(const Transcript& transcript, double lengthSeconds);
// The running clock's compact form (ElapsedClock::menuBar): "M:SS", or "H:MM:SS" from one hour on;
// whole seconds rounded down, anything below 1 (and anything not finite) is 0.
std::string time(double seconds);
Speaker speaker(const Transcript::Voice& voice, const Transcript& transcript);

// "name" is written as null when there is none; on reading it may be missing or null, and a
// missing "isUser" reads as false. Every other key is required.
void decode(marlowgate::ObjectReader& in, Heading& heading);
void encode(marlowgate::ObjectWriter& out, const Heading& heading);
void decode(marlowgate::ObjectReader& in, Speaker& speaker);
void encode(marlowgate::ObjectWriter& out, const Speaker& speaker);
void decode(marlowgate::ObjectReader& in, Row& row);
void encode(marlowgate::ObjectWriter& out, const Row& row);

}  // namespace TranscriptRows
}  // namespace tallowmere
