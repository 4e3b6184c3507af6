#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/Library/Media/RecordedVideo.hpp"
#include "core/Library/OpenRecord.hpp"
#include "core/Library/RecordingPlace.hpp"
#include "core/Media/ImageSummary.hpp"
#include "core/Store/Sync/SyncObjectKind.hpp"

namespace tallowmere::L10n {
class Strings;
}

// The how-it-was-recorded section of the record facts: a header with a one-line summary, and the
// microphone, imported file, screen, camera and images blocks under it while it is open. Worked out
// here as lines of words with their tone, so the facts pane only lays them out.
namespace tallowmere::RecordingBlocks {

enum class Tone { primary, secondary };

struct Line {
  std::string text;
  Tone tone = Tone::primary;
  std::string identifier;  // empty: none of its own
  bool operator==(const Line&) const = default;
};
// Where the block's recording files are, with its act (`RecordingPlaceLine`).
struct Place {
  SyncObjectKind kind = SyncObjectKind::audio;
  RecordingPlace place;
  bool operator==(const Place&) const = default;
};
// The link that asks to remove a video; shown disabled while its folder cannot be reached.
struct Removal {
  RecordedVideo video = RecordedVideo::screen;
  bool enabled = true;
  bool operator==(const Removal&) const = default;
};
using Item = std::variant<Line, Place, Removal>;

struct Block {
  std::string identifier;
  std::optional<std::string> title;  // in medium weight; none for the microphone words alone
  Tone titleTone = Tone::primary;    // secondary once the video was removed
  std::vector<Item> items;
  bool operator==(const Block&) const = default;
};

// What the model says of the open record's recording files, asked by the caller.
struct Facts {
  std::optional<RecordingPlace> audio;
  std::optional<RecordingPlace> screen;
  std::optional<RecordingPlace> camera;
  ScreenRemovalOffer screenOffer = ScreenRemovalOffer::absent;
  ScreenRemovalOffer cameraOffer = ScreenRemovalOffer::absent;
};

struct Section {
  std::string summary;  // shown after the title while closed
  std::vector<Block> blocks;
  bool operator==(const Section&) const = default;
};

Section of(const L10n::Strings& strings, const OpenRecord& open, const Facts& facts);

// The words about the computer's own microphone standing in for the chosen one.
std::string microphoneWords(const L10n::Strings& strings, const std::vector<MicrophoneStretch>& stretches,
                            double length);
// The images counted by kind: a dropped image counts as placed with a time, added later without.
ImageSummary summarise(const std::vector<RecordingDetails::Image>& images);
// The bytes of the mono 16-bit track made from an imported file.
std::int64_t convertedTrackBytes(std::int64_t sampleRate, double length);

}  // namespace tallowmere::RecordingBlocks
