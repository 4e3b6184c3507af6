#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// How a Markdown transcript file is named, and writing one into a folder without ever replacing a
// file that is already there. A name is the recording's local start, its title and `suffix`; when
// that name is taken a number in parentheses goes before the suffix.
namespace TranscriptFile {

inline constexpr std::string_view suffix = " - transcript.md";
inline constexpr std::string_view defaultTitle = "Recording";
// The longest file name the file systems we write to accept, in bytes.
inline constexpr std::size_t maxNameBytes = 255;

enum class WriteFailure {
  couldNotWrite,
  noSpace,  // the volume is full: told apart so the person is not sent looking for a wrong cause
};

// The title made safe for a file name on any file system it may be written to: separators, control
// characters and the characters other systems refuse (< > : " | ? * \) become spaces, a leading dot
// goes, white space at both ends and dots at the end are trimmed.
std::string sanitised(std::string_view title);
// "YYYY-MM-DD HHMM title" at the moment's own offset, kept short enough that every numbered name
// with `suffix` fits in `maxNameBytes` (the title is cut on a character boundary).
std::string base(const marlowgate::Timestamp& startedAt, std::string_view title);
std::string fileName(std::string_view base, std::int64_t number);
std::string stem(std::string_view fileName);

// Writes a new file into `folder` named from `base`, and returns the name chosen. `render` makes
// the whole text from the chosen name's stem; it may be called more than once.
[[nodiscard]] std::expected<std::string, WriteFailure> write(
    const std::filesystem::path& folder, std::string_view base,
    const std::function<std::string(const std::string& stem)>& render);

}  // namespace TranscriptFile
}  // namespace tallowmere
