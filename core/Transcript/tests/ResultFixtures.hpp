/*
 * Builds results from the inside out: segments go into parts, parts into tracks, and tracks and
 * voices into a result that is still in progress. Times of creation are fixed while ids are
 * random, so tests keep the ids they need from the built objects. Nothing is checked for
 * consistency, which lets tests make backwards segments or labels that no voice claims.
 * TemporaryFolder gives the tests that touch the disk a real directory to work in.
 */
#pragma once

// Small builders of results and record folders for the transcript tests.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Transcript/TranscriptionResult.hpp"

namespace tallowmere::fixtures {

using Result = TranscriptionResult;

// The second argument is the same for every moment, so moments made from equal seconds compare
// equal.
inline Timestamp moment(std::int64_t seconds) {
  return Timestamp::at(Timestamp::Date{std::chrono::seconds(seconds)}, 3600).value();
}

inline Result::Segment segment(double start, double end, std::string text, std::string label = "A") {
  return {.start = Seconds(start),
          .end = Seconds(end),
          .text = std::move(text),
          .rawLabel = std::move(label),
          .echo = std::nullopt};
}

inline Result::Part part(std::int64_t index, double startAt, double length,
                         Result::PartState state = Result::PartState::done,
                         std::vector<Result::Segment> segments = {}) {
  Result::Part p;
  p.index = index;
  p.startAt = Seconds(startAt);
  p.length = Seconds(length);
  p.state = state;
  p.segments = std::move(segments);
  // Collects each label once, in the order of first use: segments labelled A, B, A give A, B. The
  // loop reads p.segments because the parameter has been moved from. Segments that a test adds to
  // the part afterwards do not update this list.
  for (const auto& s : p.segments) {
    if (std::find(p.rawLabels.begin(), p.rawLabels.end(), s.rawLabel) == p.rawLabels.end())
      p.rawLabels.push_back(s.rawLabel);
  }
  return p;
}

inline Result::Track track(RecordingSource source, std::vector<Result::Part> parts, double partSeconds = 600) {
  return {.source = source, .sampleRate = 48000, .partSeconds = Seconds(partSeconds), .parts = std::move(parts)};
}

inline Result::Voice voice(RecordingSource source, std::vector<Result::Member> members,
                           std::optional<std::int64_t> number = std::nullopt) {
  Result::Voice v;
  v.id = base::UUID::random();
  v.createdAt = moment(1'700'000'000);
  v.updatedAt = v.createdAt;
  v.source = source;
  // Only a system voice is placed on the call. Voices from a file are placed in the room, like
  // those from a microphone.
  v.place = source == RecordingSource::system ? Result::Place::onTheCall : Result::Place::inTheRoom;
  v.number = number;
  v.members = std::move(members);
  return v;
}

inline Result result(std::vector<Result::Track> tracks = {}, std::vector<Result::Voice> voices = {}) {
  Result r;
  r.id = base::UUID::random();
  r.createdAt = moment(1'700'000'000);
  r.updatedAt = r.createdAt;
  r.recordingID = base::UUID::random();
  r.engine = TranscriptionEngine::openAI;
  r.model = "speech-model";
  // The result starts unfinished and completedAt stays unset. A test that needs a completed run
  // sets both itself or runs the assembly.
  r.state = Result::State::inProgress;
  r.startedAt = r.createdAt;
  r.tracks = std::move(tracks);
  r.voices = std::move(voices);
  return r;
}

// A folder of its own under the system's temporary folder, removed with the fixture.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    // mkdtemp replaces the six X characters in the buffer it is given, so the pattern has to be a
    // writable string and must end in them.
    std::string pattern = (std::filesystem::temp_directory_path() / "transcripts-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    // The overload with an error code is used because an exception leaving a destructor would end
    // the test program.
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would name the same directory, and the first of the two to be destroyed would delete it
  // under the other.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, std::string_view text) const {
    // A fixture that cannot be written throws, so the test stops here and does not go on to fail
    // for a misleading reason.
    if (!base::files::writeAtomically(path_ / name, text)) throw std::runtime_error("cannot write fixture " + name);
  }
  std::string read(const std::string& name) const {
    auto text = base::files::readText(path_ / name);
    // A file that cannot be read comes back as an empty string, the same as an empty file. Tests
    // that must tell the two apart check for existence.
    return text ? *text : std::string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tallowmere::fixtures
