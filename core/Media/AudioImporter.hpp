#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "base/Clock.hpp"
#include "base/Files.hpp"
#include "base/UUID.hpp"

namespace tallowmere {

// The steps of turning an audio or video file into a record that touch the file itself: which
// files are accepted, a private staged copy, the media facts of the copy, the new record's start,
// and decoding the copy's sound into a mono 16-bit CAF track. Stateless; nothing here depends on
// the main thread. Files are opened with FFmpeg, plain files only, with the demuxer their kind
// names (never guessed from the content).
namespace AudioImporter {

using Date = base::Clock::WallTime;
using Path = std::filesystem::path;

// Lower-case extensions; video containers are accepted for their sound.
const std::set<std::string>& acceptedExtensions();
// The base name of every staged copy: "source." and the kind.
inline constexpr std::string_view copyStem = "source";

// The lower-cased text after the last dot of the last path component; "" when there is none.
std::string kindOf(const Path& file);
bool accepts(const Path& file);

struct Staged {
  base::UUID id;                    // also the name of its staging folder
  std::string name;                 // the chosen file's last path component, case kept
  std::string kind;                 // its extension, lower-cased
  Path copy;                        // staging folder / ID / "source.<kind>"
  std::int64_t bytes = 0;           // size of the copy; 0 when it cannot be read
  std::optional<Date> fileCreated;  // the chosen file's birth time, when the file system gives it
  // `name` without its extension.
  std::string title() const;
  bool operator==(const Staged&) const = default;
};

// Copies the chosen file to staging/<ID>/source.<kind>. The folder made stays when the copy fails.
[[nodiscard]] base::files::FileResult<Staged> stage(const Path& chosen, const Path& staging, const base::UUID& id);

// The birth time of a file as the file system reports it; nothing when it does not.
std::optional<Date> fileCreated(const Path& file);

struct Facts {
  double length = 0;      // seconds
  double sampleRate = 0;  // of the first audio track; 0 without one
  // The rate the imported track is written at: `sampleRate` brought into the range a track may
  // have (CAFWriter's), so that a file at 500 Hz or 1 MHz is resampled into a track the program
  // reads; 0 without audio.
  double trackRate = 0;
  std::optional<Date> created;  // the creation date in the file's own metadata
  bool hasAudio = false;
  bool operator==(const Facts&) const = default;
};

// Nothing for a file that is not media of its kind or whose length cannot be read.
std::optional<Facts> facts(const Path& file);

// The metadata date, else the file's creation date, else now.
Date startTime(std::optional<Date> metadata, std::optional<Date> fileCreated, Date now);

enum class DecodeFailure {
  unreadable,  // no decodable sound, a reader or output failure, or nothing decoded
  cancelled,   // the caller asked to stop; the partial output stays
};

// Both callbacks are called on the decoding thread and not kept after the call returns.
struct DecodeCallbacks {
  std::function<void(double secondsDecoded)> progress = [](double) {};
  std::function<bool()> isCancelled = [] { return false; };
};

// Decodes every audio track of `source`, mixed into one channel at `sampleRate`, into a CAF file
// at `output`. A rate outside the range a track may have is refused before anything is written. Progress comes at most
// once per second of audio decoded, and once at the end. The output is the caller's to remove after a failure.
[[nodiscard]] std::expected<std::int64_t, DecodeFailure> decode(const Path& source, const Path& output,
                                                                double sampleRate,
                                                                const DecodeCallbacks& callbacks = {});

}  // namespace AudioImporter
}  // namespace tallowmere
