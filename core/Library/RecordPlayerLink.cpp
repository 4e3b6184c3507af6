/*
 * Passes the library's player calls straight on to the shared record player and hands its answers
 * back, keeping no state besides the pointer. Only state() and playsMoment() translate: one maps
 * enumerators between the two types, the other turns an optional into a bool.
 */
#include "core/Library/RecordPlayerLink.hpp"

#include "core/Playback/RecordPlayer.hpp"

namespace tallowmere {

// The pointer must not be null, since the methods below dereference it unchecked.
RecordPlayerLink::RecordPlayerLink(std::shared_ptr<RecordPlayer> player) : player_(std::move(player)) {}

LibraryPlayer::State RecordPlayerLink::state() const {
  switch (player_->state()) {
    case RecordPlayer::State::idle:
      return State::idle;
    case RecordPlayer::State::playing:
      return State::playing;
    case RecordPlayer::State::paused:
      return State::paused;
    case RecordPlayer::State::failed:
      return State::failed;
  }
  // Reached only if the value matches none of the four cases; leaving out a default lets a
  // compiler warn when an enumerator is added.
  return State::idle;
}

std::optional<base::UUID> RecordPlayerLink::loadedRecordID() const { return player_->recordID(); }

double RecordPlayerLink::position() const { return player_->position(); }

void RecordPlayerLink::open(const base::UUID& recordID, const std::filesystem::path& folder, double length,
                            double position, std::optional<std::vector<std::filesystem::path>> tracks) {
  player_->open(recordID, folder, length, position, std::move(tracks));
}

void RecordPlayerLink::close() { player_->close(); }
void RecordPlayerLink::seek(double position) { player_->seek(position); }
void RecordPlayerLink::play() { player_->play(); }
void RecordPlayerLink::pause() { player_->pause(); }
void RecordPlayerLink::toggle() { player_->toggle(); }
void RecordPlayerLink::scrub(double position) { player_->scrub(position); }
void RecordPlayerLink::endScrub() { player_->endScrub(); }
bool RecordPlayerLink::hasPlayedThisRecord() const { return player_->hasPlayedThisRecord(); }
void RecordPlayerLink::playMoment(double start, double end) { player_->playMoment(start, end); }
void RecordPlayerLink::stopMoment() { player_->stopMoment(); }
// True while the player holds a moment; state() is not consulted.
bool RecordPlayerLink::playsMoment() const { return player_->moment().has_value(); }
base::Observation RecordPlayerLink::observe(std::function<void()> observer) {
  return player_->observe(std::move(observer));
}

}  // namespace tallowmere
