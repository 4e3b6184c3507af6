/*
 * Turns an open record and the places of its files into an ordered list of blocks, each a title
 * with lines, a place or a removal link. of() drives it: for each source the record has, it adds a
 * word to the summary and a block built by the matching helper, so summary and blocks keep the
 * same order. The helpers hold no state and read only their arguments. The summing helpers at the
 * end, for microphone words, image counts and track size, also serve callers outside.
 */
#include "core/Library/RecordingBlocks.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/Text.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/ImageSentences.hpp"
#include "core/Localization/Sentences/LibrarySentences.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Media/ImageSummary.hpp"

namespace tallowmere::RecordingBlocks {
namespace {

using A = L10n::Argument;

std::string blockSize(const L10n::Strings& strings, L10n::FormatKey key, std::int64_t bytes) {
  return strings.fill(key, {A::text("size", DisplayFormats::bytes(bytes, strings.locale()))});
}

// The microphone block: with its files elsewhere it tells its length and place; otherwise only the
// stretches in which the computer's microphone stood in, when there were any.
std::optional<Block> microphoneBlock(const L10n::Strings& strings, const OpenRecord& open, const Facts& facts) {
  const std::string identifier = "library.factsPane.microphone";
  // An imported file's audio place is shown in the file block instead, so this branch leaves
  // records with a file alone.
  if (!open.file && facts.audio) {
    Block block{identifier, strings.words(L10n::microphone), Tone::primary, {}};
    block.items.push_back(Line{DisplayFormats::shortLength(open.length, strings.locale()), Tone::secondary, {}});
    if (!open.microphoneStretches.empty())
      block.items.push_back(Line{microphoneWords(strings, open.microphoneStretches, open.length), Tone::primary, {}});
    block.items.push_back(Place{SyncObjectKind::audio, *facts.audio});
    return block;
  }
  // From here on the block carries no title, only the words about the stretches; without stretches
  // there is nothing to tell and no block.
  if (open.microphoneStretches.empty()) return std::nullopt;
  return Block{identifier,
               std::nullopt,
               Tone::primary,
               {Line{microphoneWords(strings, open.microphoneStretches, open.length), Tone::primary, {}}}};
}

// Reads open.file without a check, so the caller must have made sure that it is set.
Block fileBlock(const L10n::Strings& strings, const OpenRecord& open, const Facts& facts) {
  const auto& file = *open.file;
  const std::string kind = base::upperCased(file.kind);
  Block block{"factsPane.file", strings.words(L10n::factsPaneFile), Tone::primary, {}};
  // The catalogue's sentence names the file; its kind follows in capitals.
  block.items.push_back(
      Line{strings.fill(L10n::factsPaneFileNameFormat, {A::text("name", file.name + " (" + kind + ")")}),
           Tone::primary,
           {}});
  block.items.push_back(
      Line{strings.fill(L10n::factsPaneFileTrackFormat,
                        {A::text("name", DisplayFormats::sampleRate(file.sampleRate, strings.locale()))}),
           Tone::primary,
           {}});
  block.items.push_back(
      Line{strings.fill(L10n::factsPaneFileImportedFormat,
                        {A::text("date", DisplayFormats::recordingStart(file.importedAt, strings.locale()))}),
           Tone::secondary,
           {}});
  // With no place to tell, the line gives the space taken here: the converted track plus the
  // imported file. At 48000 samples a second, 10 seconds and a file of 1000000 bytes, that is
  // 960000 + 1000000 = 1960000.
  if (facts.audio)
    block.items.push_back(Place{SyncObjectKind::audio, *facts.audio});
  else
    block.items.push_back(Line{blockSize(strings, L10n::screenOnComputerFormat,
                                         convertedTrackBytes(file.sampleRate, open.length) + file.bytes),
                               Tone::secondary,
                               {}});
  return block;
}

// What differs between the screen and the camera, so one builder serves both. The reference
// members point into the open record and the facts, so a value of this type must not outlive them;
// it is built as a temporary for one call. It is filled by position, so the order of the fields
// matters.
struct VideoBlockInput {
  RecordedVideo video;
  std::string identifier;
  std::string title;
  std::string removedIdentifier;
  std::optional<std::string> device;
  std::int64_t width, height, rate, bytes;
  const std::optional<marlowgate::Timestamp>& removedAt;
  const std::optional<std::int64_t>& bytesFreed;
  const std::vector<RecordingDetails::OffStretch>& offStretches;
  const std::optional<RecordingPlace>& place;
  ScreenRemovalOffer offer;
};

// Builds the block in one of two forms. A removed video leads with the removal date and the bytes
// freed, in secondary tone, and gets neither place nor removal link; one still kept tells its
// place, or its size when no place is given. Device, picture size and off stretches appear in both
// forms.
Block videoBlock(const L10n::Strings& strings, const VideoBlockInput& in) {
  const bool removed = in.removedAt.has_value();
  const Tone tone = removed ? Tone::secondary : Tone::primary;
  Block block{in.identifier, in.title, tone, {}};
  if (removed) {
    block.items.push_back(
        Line{strings.fill(L10n::screenRemovedAtFormat,
                          {A::text("date", DisplayFormats::recordingStart(*in.removedAt, strings.locale()))}),
             Tone::secondary, in.removedIdentifier});
    // When the freed amount was not recorded, the video's own size stands in for it.
    block.items.push_back(
        Line{blockSize(strings, L10n::screenFreedFormat, in.bytesFreed.value_or(in.bytes)), Tone::secondary, {}});
  }
  if (in.device) block.items.push_back(Line{*in.device, tone, {}});
  // The size comes with the record's details, fetched or not; a video whose details never got
  // a size (nothing above zero) would read "0 × 0", so it shows no size at all.
  if (in.width > 0 && in.height > 0 && in.rate > 0)
    block.items.push_back(Line{L10n::screenSize(strings, in.width, in.height, in.rate), tone, {}});
  const auto kind = in.video == RecordedVideo::screen ? SyncObjectKind::screen : SyncObjectKind::camera;
  if (!removed) {
    if (in.place)
      block.items.push_back(Place{kind, *in.place});
    else
      block.items.push_back(Line{blockSize(strings, L10n::screenOnComputerFormat, in.bytes), Tone::secondary, {}});
  }
  // Times the video was off are told even after removal, each as its start on the clock with its
  // length in brackets.
  for (const auto& off : in.offStretches)
    block.items.push_back(
        Line{strings.fill(L10n::screenOffFormat, {A::text("time", ElapsedClock::panel(off.at.value))}) + " (" +
                 DisplayFormats::shortLength(off.length.value, strings.locale()) + ")",
             Tone::secondary,
             {}});
  // The link is enabled only for an available offer; any other offer but absent still shows it,
  // disabled.
  if (!removed && in.offer != ScreenRemovalOffer::absent)
    block.items.push_back(Removal{in.video, in.offer == ScreenRemovalOffer::available});
  return block;
}

Block imagesBlock(const L10n::Strings& strings, const OpenRecord& open) {
  const auto summary = summarise(open.images);
  return Block{"factsPane.images",
               strings.words(L10n::imagesBlock),
               Tone::primary,
               {Line{L10n::imagesSummary(strings, summary), Tone::primary, {}},
                Line{blockSize(strings, L10n::screenOnComputerFormat, summary.bytes), Tone::secondary, {}}}};
}

}  // namespace

std::string microphoneWords(const L10n::Strings& strings, const std::vector<MicrophoneStretch>& stretches,
                            double length) {
  // A single stretch without an end means the microphone never came back, so only the moment of
  // the change is told. All other cases list spans.
  if (stretches.size() == 1 && !stretches.front().end)
    return strings.fill(L10n::factsPaneMicrophoneFellBackFormat,
                        {A::text("time", ElapsedClock::panel(stretches.front().start))});
  // A stretch still open is closed at the recording's length: with stretches 60 to 120 and 300 to
  // no end in a 600 second recording, the spans are 60 to 120 and 300 to 600.
  std::vector<L10n::MicrophoneSpan> spans;
  for (const auto& stretch : stretches)
    spans.push_back({ElapsedClock::panel(stretch.start), ElapsedClock::panel(stretch.end.value_or(length))});
  return L10n::factsPaneMicrophoneReturned(strings, spans);
}

ImageSummary summarise(const std::vector<RecordingDetails::Image>& images) {
  using Kind = RecordingDetails::Image::Kind;
  // One slot for each summary part, indexed by the enumerator's value. A part with a value above 5
  // would write past the end, so the size must grow with the enum.
  std::array<std::int64_t, 6> counts{};
  ImageSummary summary;
  for (const auto& image : images) {
    ImageSummaryPart part = ImageSummaryPart::screenshots;
    switch (image.kind) {
      case Kind::screenshot:
        part = ImageSummaryPart::screenshots;
        break;
      case Kind::photo:
        part = ImageSummaryPart::photos;
        break;
      case Kind::still:
        part = ImageSummaryPart::stills;
        break;
      case Kind::attendees:
        part = ImageSummaryPart::attendees;
        break;
      case Kind::dropped:
        part = image.time ? ImageSummaryPart::placed : ImageSummaryPart::addedLater;
        break;
    }
    ++counts[static_cast<std::size_t>(part)];
    // A negative size counts as nothing, so sizes of 500, -1 and 300 add up to 800; the image
    // itself is still counted.
    summary.bytes += std::max<std::int64_t>(image.bytes, 0);
  }
  // Parts come out in the order of the enumerators, not of the images, and parts without images
  // are left out.
  for (std::size_t i = 0; i < counts.size(); ++i)
    if (counts[i] > 0) summary.parts.push_back({static_cast<ImageSummaryPart>(i), counts[i]});
  return summary;
}

std::int64_t convertedTrackBytes(std::int64_t sampleRate, double length) {
  // A rate or length that is zero, negative or not finite gives no bytes; this also keeps NaN and
  // infinity away from the integer conversion below.
  if (sampleRate <= 0 || !std::isfinite(length) || length <= 0) return 0;
  // Far past any recording: the product stays well inside 64 bits.
  const double samples = std::round(static_cast<double>(sampleRate) * std::min(length, 1e9));
  // Two bytes a sample: 16000 samples a second for 2.5 seconds make 40000 samples and 80000 bytes.
  return static_cast<std::int64_t>(samples) * 2;
}

Section of(const L10n::Strings& strings, const OpenRecord& open, const Facts& facts) {
  Section section;
  std::vector<std::string> words;
  // The summary names the microphone even when its block has no title of its own.
  if (auto microphone = microphoneBlock(strings, open, facts)) {
    words.push_back(strings.words(L10n::microphone));
    section.blocks.push_back(std::move(*microphone));
  }
  if (open.file) {
    words.push_back(strings.words(L10n::factsPaneFile));
    section.blocks.push_back(fileBlock(strings, open, facts));
  }
  // The initialiser follows the field order of VideoBlockInput; the screen passes no device name,
  // while the camera below does.
  if (const auto& s = open.screen) {
    words.push_back(strings.words(L10n::factsPaneScreen));
    section.blocks.push_back(
        videoBlock(strings, {RecordedVideo::screen, "", strings.words(L10n::factsPaneScreen),
                             "factsPane.screen.removed", std::nullopt, s->width, s->height, s->imagesPerSecond,
                             s->bytes, s->removedAt, s->bytesFreed, s->offStretches, facts.screen, facts.screenOffer}));
  }
  if (const auto& c = open.camera) {
    words.push_back(strings.words(L10n::factsPaneCamera));
    section.blocks.push_back(
        videoBlock(strings, {RecordedVideo::camera, "factsPane.camera", strings.words(L10n::factsPaneCamera),
                             "factsPane.camera.removed", c->device.name, c->width, c->height, c->imagesPerSecond,
                             c->bytes, c->removedAt, c->bytesFreed, c->offStretches, facts.camera, facts.cameraOffer}));
  }
  if (!open.images.empty()) {
    words.push_back(strings.words(L10n::imagesBlock));
    section.blocks.push_back(imagesBlock(strings, open));
  }
  // A record with none of these sources gets an empty summary and no blocks.
  section.summary = words.empty() ? std::string() : strings.list(words);
  return section;
}

}  // namespace tallowmere::RecordingBlocks
