/*
 * Plays one file at a time: `toggle` either stops the running play or makes a fresh sink, loads
 * the file, starts it and hands `begin` a test for the end and a way to stop.
 */
#include "app/Reports/ReportPlayer.hpp"

#include <atomic>
#include <memory>

#include "core/Playback/AudioSink.hpp"
#include "core/Playback/EnginePlayback.hpp"

namespace tallowmere::app::reports {

ReportPlayer::ReportPlayer(MakeSink makeSink, QObject* parent) : VoicePlayer(parent), makeSink_(std::move(makeSink)) {}

void ReportPlayer::toggle(const std::optional<std::filesystem::path>& file) {
  if (playing()) return stop();
  if (!file || !makeSink_) return;
  auto sink = makeSink_();
  if (!sink) return;
  auto playback = std::make_shared<EnginePlayback>(std::move(sink));
  if (!playback->load({*file})) return;
  // Shared by both functions, so the end callback can still set the flag after the player has
  // dropped its test.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  if (!playback->play(0, std::nullopt, [finished] { finished->store(true); })) return;
  begin([finished] { return finished->load(); }, [playback] { playback->stop(); });
}

}  // namespace tallowmere::app::reports
