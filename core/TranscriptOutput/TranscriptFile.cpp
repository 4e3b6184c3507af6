#include "core/TranscriptOutput/TranscriptFile.hpp"

#include <fcntl.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "base/FileDescriptor.hpp"
#include "base/Files.hpp"
#include "base/FolderSync.hpp"
#include "base/UUID.hpp"
#include "core/Formatting/FixedDigits.hpp"
#include "core/Formatting/Graphemes.hpp"
#include "core/Formatting/UnicodeText.hpp"
#include "core/Transcript/NameText.hpp"

namespace tallowmere::TranscriptFile {
namespace {

// The longest name `fileName` adds to a base: " (9999)" and the suffix.
constexpr std::size_t longestTail = std::string_view(" (9999)").size() + suffix.size();
constexpr int lastNumber = 9999;

// Each user-perceived character of a UTF-8 text, in UTF-8.
std::vector<std::string> charactersOf(std::string_view text) {
  const icu::UnicodeString wide = unicode(text);
  std::vector<std::string> out;
  for (const Grapheme character : graphemesOf(wide))
    out.push_back(utf8(wide.tempSubStringBetween(character.start, character.limit)));
  return out;
}

// A control character anywhere in a character (a carriage return and line feed are one character)
// would end up in a file name, where it breaks listings and shell use: the whole character goes.
// Controls are C0, DEL and C1 (U+0080 to U+009F, in UTF-8 0xC2 followed by 0x80 to 0x9F).
bool holdsControl(std::string_view character) {
  for (std::size_t i = 0; i < character.size(); ++i) {
    auto byte = static_cast<unsigned char>(character[i]);
    if (byte < 32 || byte == 127) return true;
    if (byte == 0xC2 && i + 1 < character.size() && static_cast<unsigned char>(character[i + 1]) <= 0x9F) return true;
  }
  return false;
}

// A name ending in dots or spaces is refused, or silently cut, by the file systems of USB sticks
// and of other computers.
std::string withoutTrailingDotsAndSpaces(std::string text) {
  while (true) {
    text = NameText::trimmed(text);
    if (text.empty() || text.back() != '.') return text;
    text.erase(text.find_last_not_of('.') + 1);
  }
}

// The longest run of whole characters of `text` that fits in `bytes`.
std::string cutToFit(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return std::string(text);
  std::string out;
  for (const std::string& character : charactersOf(text)) {
    if (out.size() + character.size() > bytes) break;
    out += character;
  }
  return out;
}

std::string temporaryName() {
  std::string name = base::UUID::random().text();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return "." + name + ".tmp";
}

// Creates `path` (it must not exist) holding `text`, flushed to disk. The errno of a failure.
int createExclusively(const std::filesystem::path& path, std::string_view text) {
  base::FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!fd.isOpen()) return errno;
  int failure = 0;
  if (auto written = base::writeAll(fd.get(), text); !written) failure = written.error().number;
  if (failure == 0 && ::fsync(fd.get()) != 0) failure = errno;
  if (auto closed = fd.close(); !closed && failure == 0) failure = closed.error().number;
  if (failure != 0) ::unlink(path.c_str());
  return failure;
}

WriteFailure failureOf(int error) {
  return error == ENOSPC || error == EDQUOT ? WriteFailure::noSpace : WriteFailure::couldNotWrite;
}

}  // namespace

std::string sanitised(std::string_view title) {
  std::string out;
  for (const std::string& character : charactersOf(title)) {
    // A separator that carries a combining mark is one character, but it still separates. Besides
    // the path separators, the characters that the file systems of USB sticks and other computers
    // refuse in names go as well, so an export to such a drive does not fail on its name.
    bool separator = character.find_first_of("/:\\<>\"|?*") != std::string::npos;
    out += separator || holdsControl(character) ? std::string(" ") : character;
  }
  if (!out.empty() && out.front() == '.') out.front() = ' ';
  return withoutTrailingDotsAndSpaces(out);
}

std::string base(const marlowgate::Timestamp& startedAt, std::string_view title) {
  marlowgate::LocalDateTime local = startedAt.local();
  std::string head = FixedDigits::dateAndMinute(local) + " ";
  std::string clean = sanitised(title);
  if (clean.empty()) clean = defaultTitle;
  std::size_t room = maxNameBytes - longestTail - head.size();
  // Cutting may leave white space or dots at the end; trim again, and fall back if nothing is left.
  clean = withoutTrailingDotsAndSpaces(cutToFit(clean, room));
  return head + (clean.empty() ? std::string(defaultTitle) : clean);
}

std::string fileName(std::string_view base, std::int64_t number) {
  std::string name(base);
  if (number >= 2) name += " (" + std::to_string(number) + ")";
  return name + std::string(suffix);
}

std::string stem(std::string_view fileName) {
  if (fileName.ends_with(suffix)) fileName.remove_suffix(suffix.size());
  return std::string(fileName);
}

std::expected<std::string, WriteFailure> write(const std::filesystem::path& folder, std::string_view base,
                                               const std::function<std::string(const std::string&)>& render) {
  const std::filesystem::path temporary = folder / temporaryName();
  for (int number = 1; number <= lastNumber; ++number) {
    std::string candidate = fileName(base, number);
    if (base::files::exists(folder / candidate)) continue;
    if (int error = createExclusively(temporary, render(stem(candidate))); error != 0)
      return std::unexpected(failureOf(error));
    auto moved = base::files::moveWithoutReplacing(temporary, folder / candidate);
    if (moved) {
      // The copy is in place; until its folder is flushed a power cut may still lose its name.
      if (auto flushed = base::files::syncFolder(folder); !flushed)
        return std::unexpected(failureOf(flushed.error().code));
      return candidate;
    }
    (void)base::files::removeItem(temporary);
    // Another writer took the name meanwhile: try the next number.
    if (!base::files::exists(folder / candidate)) return std::unexpected(failureOf(moved.error().code));
  }
  return std::unexpected(WriteFailure::couldNotWrite);
}

}  // namespace tallowmere::TranscriptFile
