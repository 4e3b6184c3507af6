#pragma once

#include <string>

namespace tallowmere {
class LibraryModel;
}

namespace tallowmere::app::TranscriptPasteboard {

// The MIME type of Markdown text on the clipboard.
inline constexpr const char* markdownType = "text/markdown";

// Puts a copied transcript on the clipboard: the plain text, and the same words as Markdown for
// programs that take it.
void write(const std::string& plain, const std::string& markdown);
// Puts the library's copy of the open transcript there, every turn or only the selected ones.
// False when it has nothing to copy.
bool copyFrom(const LibraryModel& library, bool selectedOnly);
// Puts only plain text on the clipboard, replacing whatever was there.
void writePlain(const std::string& plain);

}  // namespace tallowmere::app::TranscriptPasteboard
