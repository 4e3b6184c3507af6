#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "base/FileDescriptor.hpp"
#include "base/Files.hpp"

namespace tallowmere {

// Writes one audio track: a CAF file holding mono 16-bit little-endian PCM.
//
// The header is always 68 bytes ("caff", a "desc" chunk, a "data" chunk header and its edit
// count) and the samples follow it directly. While the file is written the data size in the
// header is -1 ("runs to the end of the file"), which is also what a crash leaves behind; the
// frame count of such a file is (size - 68) / 2. `finish` and `repair` write the real size.
//
// A writer is used from one queue at a time.
class CAFWriter {
 public:
  static constexpr std::int64_t headerSize = 68;
  static constexpr std::int64_t silenceBlockFrames = 16'384;

  // Rates outside this range are not a track this program writes or reads; a header that
  // claims one is treated as damaged (a tiny rate would make a short file "days" long).
  static constexpr double lowestSampleRate = 1'000;
  static constexpr double highestSampleRate = 768'000;

  // What a track file holds, read from its own description: by default the program's own format.
  struct Facts {
    double sampleRate = 0;
    std::int64_t frames = 0;
    std::int64_t channels = 1;
    std::int64_t bitsPerChannel = 16;
    bool isFloat = false;
    bool isBigEndian = false;
    std::int64_t dataOffset = headerSize;  // where the first sample lies
    bool operator==(const Facts&) const = default;
    // Mono 16-bit little-endian integers right after the 68-byte header, as `create` writes.
    bool isProgramsOwn() const {
      return channels == 1 && bitsPerChannel == 16 && !isFloat && !isBigEndian && dataOffset == headerSize;
    }
  };

  // Free bytes on the volume that holds a path; nothing when it cannot be told.
  using FreeSpace = std::function<std::optional<std::int64_t>(const base::files::Path&)>;
  static FreeSpace systemFreeSpace();
  // What `repair` leaves free at least when it grows a file.
  static constexpr std::int64_t repairReserveBytes = 512LL * 1024 * 1024;

  // Creates the file empty (replacing a file of that name) and writes the header.
  [[nodiscard]] static base::files::FileResult<std::unique_ptr<CAFWriter>> create(const base::files::Path& url,
                                                                                  double sampleRate);
  ~CAFWriter();
  CAFWriter(const CAFWriter&) = delete;
  CAFWriter& operator=(const CAFWriter&) = delete;

  const base::files::Path& url() const { return url_; }
  double sampleRate() const { return sampleRate_; }
  std::int64_t framesWritten() const { return framesWritten_; }

  // On a failure nothing of the run stays in the file and `framesWritten` is unchanged.
  [[nodiscard]] base::files::FileResult<void> append(std::span<const std::int16_t> samples);
  // Writes over frames already in the file, from `frame` on (late audio taking the place of the
  // silence written for it); the run must lie within `framesWritten`.
  [[nodiscard]] base::files::FileResult<void> overwrite(std::int64_t frame, std::span<const std::int16_t> samples);
  // Zero samples in pieces of `silenceBlockFrames`; pieces written before a failure stay counted.
  [[nodiscard]] base::files::FileResult<void> appendSilence(std::int64_t frames);
  // Writes the data size and closes the file; when writing the size fails the file stays open.
  [[nodiscard]] base::files::FileResult<void> finish();

  // The format and frame count of a track file, or nothing when it is not a readable track (a CAF
  // of version 1 with linear PCM of whole bytes, one frame a packet or several). The program's own
  // tracks count every whole frame the file holds, also past a data size a crash left behind;
  // another CAF's frames are its data chunk's bytes over the bytes of a frame, up to what the file
  // holds. A symbolic link is not followed.
  static std::optional<Facts> inspect(const base::files::Path& url);
  // Makes the file, one of the program's own format, hold exactly `frames` frames and a correct
  // data size; a file that is not a readable track (a track of another format is none here) is
  // refused as EBADMSG, which no system call on the file reports. Growing is refused
  // (ENOSPC) when it would leave less than `repairReserveBytes` free; a growth that fails part way
  // takes its padding back.
  [[nodiscard]] static base::files::FileResult<void> repair(const base::files::Path& url, std::int64_t frames,
                                                            const FreeSpace& freeSpace = systemFreeSpace());

 private:
  CAFWriter(base::files::Path url, double sampleRate, base::FileDescriptor fd);
  [[nodiscard]] base::files::FileResult<void> writeAtEnd(const std::uint8_t* data, std::size_t size);

  base::files::Path url_;
  double sampleRate_;
  std::int64_t framesWritten_ = 0;
  base::FileDescriptor fd_;
};

}  // namespace tallowmere
