#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/Bytes.hpp"
#include "base/Files.hpp"
#include "core/Settings/ExportFormat.hpp"
#include "core/TranscriptOutput/TranscriptInput.hpp"
#include "core/TranscriptOutput/TranscriptPdf.hpp"

namespace tallowmere {

class TranscriptStore;

// Turns one record folder into export files: reading it into the renderer's input, naming the
// file, and writing a file so that it is replaced whole or not at all. Stateless; any thread.
namespace TranscriptExporter {

enum class Failure {
  unreadable,      // the record's details or its transcript cannot be read
  couldNotWrite,   // the file cannot be written
  noSpace,         // the volume is full
  couldNotRender,  // no PDF could be made: reported rather than written as an empty file
};

// The named page sizes, in points.
inline constexpr PageSize a4 = TranscriptPdf::a4;
inline constexpr PageSize letter = TranscriptPdf::letter;

struct Read {
  TranscriptInput input;
  std::string stem;  // the record's base file name; heads the PDF and is its title
  bool operator==(const Read&) const = default;
};

[[nodiscard]] std::expected<Read, Failure> input(const std::filesystem::path& folder, const std::string& userName,
                                                 const TranscriptStore& store);
std::string suggestedName(const marlowgate::Timestamp& startedAt, const std::string& title, ExportFormat format);
[[nodiscard]] std::expected<base::Bytes, Failure> pdf(const TranscriptInput& input, const std::string& stem,
                                                      PageSize page);
// Replaces `to` whole, through a temporary folder beside it; the old content stays on failure.
[[nodiscard]] std::expected<void, Failure> write(base::ByteView bytes, const std::filesystem::path& to);
[[nodiscard]] std::expected<void, Failure> exportRecord(const std::filesystem::path& record,
                                                        const std::string& userName, ExportFormat format, PageSize page,
                                                        const std::filesystem::path& to, const TranscriptStore& store);

// ---- one record as a folder: its transcript file, its recording files and its images ----

enum class FolderFailure {
  unreadable,      // the record's details or transcript cannot be read
  couldNotWrite,   // the folder cannot be written
  notEnoughSpace,  // the volume has too little free space (known beforehand or met while writing)
  cancelled,       // the caller asked to stop
  couldNotRender,  // no PDF could be made
};

struct NamedData {
  std::string name;  // one plain file name
  base::Bytes data;
};

using FreeBytes = std::function<std::optional<std::int64_t>(const std::filesystem::path& folder)>;
using IsCancelled = std::function<bool()>;

// Exports `record` into the folder `to`, replacing whatever is there whole; on failure `to` keeps
// what it had. `freeBytes` is asked about the folder that holds `to` (none: no check).
[[nodiscard]] std::expected<void, FolderFailure> exportFolder(const std::filesystem::path& record,
                                                              const std::string& userName, ExportFormat format,
                                                              PageSize page, const std::filesystem::path& to,
                                                              const FreeBytes& freeBytes,
                                                              const IsCancelled& isCancelled,
                                                              const TranscriptStore& store);
// Assembles the folder beside `at` and swaps it in whole. Returns the names written, relative to
// the folder, in order: the transcript, the files, then "images/" and each image's name.
// `isCancelled` is asked before each copy and before the swap.
[[nodiscard]] std::expected<std::vector<std::string>, FolderFailure> assembleFolder(
    const std::optional<NamedData>& transcript, const std::vector<std::filesystem::path>& files,
    const std::vector<std::filesystem::path>& images, const std::filesystem::path& at, const IsCancelled& isCancelled);
// The names of the record's track files (by its audio sources; microphone and system when its
// details cannot be read), then "screen.mp4" and "camera.mp4".
std::vector<std::string> recordingNames(const std::filesystem::path& record);
// Those of `recordingNames` that are regular files in the record folder.
std::vector<std::filesystem::path> recordingFiles(const std::filesystem::path& record);
// The record's images other than attendee screenshots, in the order of its details; only those
// that are regular files in its "images" folder.
std::vector<std::filesystem::path> imageFiles(const std::filesystem::path& record);
// Total size; a file whose size cannot be read counts as 0.
std::int64_t bytes(const std::vector<std::filesystem::path>& files);
// Whether the error means that the volume is full (or the quota used up).
bool isOutOfSpace(const std::error_code& error);
bool isOutOfSpace(const base::files::FileError& error);
std::string suggestedFolderName(const marlowgate::Timestamp& startedAt, const std::string& title);

}  // namespace TranscriptExporter
}  // namespace tallowmere
