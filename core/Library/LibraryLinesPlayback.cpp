// Following playback: the player holds the record the view shows, and the transcript follows it.
#include "core/Library/LibraryLines.hpp"

#include <algorithm>

#include "core/Export/RecordingFetch.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Playback/RecordPlayer.hpp"
#include "core/Playback/TurnStarts.hpp"

namespace tallowmere {

namespace {

using Body = OpenRecord::Body;

bool showsTranscript(const OpenRecord& record) {
  return record.body.as<Body::Lines>() || record.body.as<Body::NoSpeech>();
}

std::vector<double> turnStarts(const std::optional<OpenRecord>& record) {
  std::vector<double> starts;
  if (!record) return starts;
  if (const auto* lines = record->body.as<Body::Lines>())
    for (const auto& line : lines->lines)
      if (const auto* turn = line.turn()) starts.push_back(turn->start);
  return starts;
}

}  // namespace

bool LibraryLines::showsPlayer() const {
  if (!model_.open()) return false;
  const OpenRecord& record = *model_.open();
  using State = LibraryRowState;
  const auto& state = record.state;
  // Audio of another computer not transcribed yet plays as a transcript's does: fetched first.
  const bool plays = record.audioHere || record.audioFetchable;
  if (state.is<State::Transcribing>() || state.is<State::Waiting>() || state.is<State::AllowanceUsed>()) return plays;
  if (state.is<State::Failed>()) return record.missingSeconds > 0 ? showsTranscript(record) : plays;
  if (state.is<State::VoicesToName>() || state.is<State::None>()) return showsTranscript(record);
  return false;
}

void LibraryLines::syncPlayer() {
  LibraryPlayer& player = model_.app().player();
  const std::optional<OpenRecord> target = showsPlayer() ? model_.open() : std::nullopt;
  const auto loaded = player.loadedRecordID();
  if (loaded == (target ? std::optional(target->id) : std::nullopt)) return;
  if (loaded) playheads[*loaded] = player.position();
  if (!target) {
    player.close();
    return;
  }
  auto place = playheads.find(target->id);
  // Without every track found, the player looks for the tracks in the folder itself.
  player.open(target->id, target->folder, target->length, place == playheads.end() ? 0 : place->second,
              model_.openRecord().tracks(target->id, target->folder));
  following.set(true);
}

void LibraryLines::togglePlayback() {
  if (*model_.openRecord().playWhenFetched) {
    // A second press while fetched audio is awaited cancels the wish to play; the fetch goes on.
    model_.openRecord().playWhenFetched.set(false);
    return;
  }
  LibraryPlayer& player = model_.app().player();
  if (!player.isPlaying()) {
    following.set(true);
    // Audio made on another computer and not here yet plays only once it is fetched.
    if (model_.openRecord().fetchAwayAudio(DownloadReason::play)) return;
    if (model_.open()) model_.openRecord().notePlayed(model_.open()->id);
  }
  player.toggle();
}

void LibraryLines::clickTurn(double at) {
  following.set(true);
  model_.app().player().seek(at);
}

void LibraryLines::playFrom(double at) {
  following.set(true);
  LibraryPlayer& player = model_.app().player();
  player.seek(at);
  if (!player.isPlaying()) player.play();
}

void LibraryLines::userScrolled() {
  if (model_.app().player().isPlaying() && *following) following.set(false);
}

std::optional<std::int64_t> LibraryLines::currentTurn() const {
  if (!model_.open()) return std::nullopt;
  LibraryPlayer& player = model_.app().player();
  if (player.loadedRecordID() != model_.open()->id || player.state() == LibraryPlayer::State::failed)
    return std::nullopt;
  const auto* lines = model_.open()->body.as<Body::Lines>();
  if (!lines) return std::nullopt;
  return RecordPlayer::currentTurn(player.position(), lines->lines);
}

double LibraryLines::previousTurnStart(double before) const {
  return TurnStarts::previous(before, turnStarts(model_.open()));
}

double LibraryLines::nextTurnStart(double after) const {
  if (auto next = TurnStarts::next(after, turnStarts(model_.open()))) return *next;
  return model_.open() ? model_.open()->length : after;
}

}  // namespace tallowmere
