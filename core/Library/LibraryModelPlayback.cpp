// Following playback: the player holds the record the view shows, and the transcript follows it.
#include <algorithm>

#include "core/Export/RecordingFetch.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Playback/RecordPlayer.hpp"
#include "core/Playback/TurnStarts.hpp"

namespace tallowmere {

namespace {

using Body = OpenRecord::Body;

// NoSpeech counts as a shown transcript, so a record whose body holds no lines can still have a
// player.
bool showsTranscript(const OpenRecord& record) { return record.body.as<Body::Lines>() || record.body.as<Body::NoSpeech>(); }

// Lines that are not turns add nothing, and a body other than Lines gives an empty list. The
// starts keep the order of the lines.
std::vector<double> turnStarts(const std::optional<OpenRecord>& record) {
  std::vector<double> starts;
  if (!record) return starts;
  if (const auto* lines = record->body.as<Body::Lines>())
    for (const auto& line : lines->lines)
      if (const auto* turn = line.turn()) starts.push_back(turn->start);
  return starts;
}

}  // namespace

// States not named here, such as Importing, Stopped or Missing, fall through to false. While
// transcription is pending or running, the audio alone decides, since there may be no transcript
// to show yet.
bool LibraryModel::showsPlayer() const {
  if (!open()) return false;
  const OpenRecord& record = *open();
  using State = LibraryRowState;
  const auto& state = record.state;
  if (state.is<State::Transcribing>() || state.is<State::Waiting>() || state.is<State::AllowanceUsed>())
    return record.audioHere;
  // A failed record with missing seconds is judged by its transcript, one without by whether its
  // audio is here.
  if (state.is<State::Failed>()) return record.missingSeconds > 0 ? showsTranscript(record) : record.audioHere;
  if (state.is<State::VoicesToName>() || state.is<State::None>()) return showsTranscript(record);
  return false;
}

void LibraryModel::syncPlayer() {
  LibraryPlayer& player = app_->player();
  const std::optional<OpenRecord> target = showsPlayer() ? open() : std::nullopt;
  const auto loaded = player.loadedRecordID();
  // Two empty values compare equal, so this also covers nothing loaded and nothing wanted.
  // Returning here leaves a record that is already loaded at its position.
  if (loaded == (target ? std::optional(target->id) : std::nullopt)) return;
  // The position has to be read before close or open below, while the player still holds the old
  // record. It is kept under that record's id and used when the record is loaded again.
  if (loaded) playheads[*loaded] = player.position();
  if (!target) {
    player.close();
    return;
  }
  auto place = playheads.find(target->id);
  // Without every track found, the player looks for the tracks in the folder itself.
  player.open(target->id, target->folder, target->length, place == playheads.end() ? 0 : place->second,
              tracks(target->id, target->folder));
  following.set(true);
}

void LibraryModel::togglePlayback() {
  if (*playWhenFetched) {
    // A second press while fetched audio is awaited cancels the wish to play; the fetch goes on.
    playWhenFetched.set(false);
    return;
  }
  LibraryPlayer& player = app_->player();
  // Pausing skips this block: only a press that starts playback turns following on, asks for a
  // fetch or notes the record as played.
  if (!player.isPlaying()) {
    following.set(true);
    // Audio made on another computer and not here yet plays only once it is fetched.
    if (fetchAwayAudio(DownloadReason::play)) return;
    if (open()) notePlayed(open()->id);
  }
  player.toggle();
}

void LibraryModel::clickTurn(double at) {
  following.set(true);
  app_->player().seek(at);
}

void LibraryModel::playFrom(double at) {
  // The seek comes before play so that playback begins at the wanted time. A player that is
  // already running is only moved.
  following.set(true);
  LibraryPlayer& player = app_->player();
  player.seek(at);
  if (!player.isPlaying()) player.play();
}

void LibraryModel::userScrolled() {
  // Scrolling while paused leaves following as it was.
  if (app_->player().isPlaying() && *following) following.set(false);
}

std::optional<std::int64_t> LibraryModel::currentTurn() const {
  if (!open()) return std::nullopt;
  LibraryPlayer& player = app_->player();
  // The player can still hold another record than the open one, and its position would then mark a
  // turn in the wrong transcript.
  if (player.loadedRecordID() != open()->id || player.state() == LibraryPlayer::State::failed) return std::nullopt;
  const auto* lines = open()->body.as<Body::Lines>();
  if (!lines) return std::nullopt;
  return RecordPlayer::currentTurn(player.position(), lines->lines);
}

double LibraryModel::previousTurnStart(double before) const {
  return TurnStarts::previous(before, turnStarts(open()));
}

// Past the last turn the answer is the end of the record: with turns at 10 and 580 and a length of
// 600, asking from 590 gives 600. With no record open the time comes back unchanged.
double LibraryModel::nextTurnStart(double after) const {
  if (auto next = TurnStarts::next(after, turnStarts(open()))) return *next;
  return open() ? open()->length : after;
}

}  // namespace tallowmere
