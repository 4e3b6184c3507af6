#pragma once

#include <expected>
#include <string>

#include "base/Bytes.hpp"
#include "core/TranscriptOutput/TranscriptInput.hpp"

namespace tallowmere {

// A page size in PostScript points.
struct PageSize {
  double width = 0;
  double height = 0;
  bool operator==(const PageSize&) const = default;
};

// The transcript laid out as a PDF document: title, header block, then one paragraph per display
// line, in a frame with 54-point side margins and 78-point top and bottom margins; from page 2 a
// running header; a page number under every page. Any thread: each call has its own fonts.
namespace TranscriptPdf {

inline constexpr PageSize a4{595.28, 841.89};
inline constexpr PageSize letter{612, 792};

// The paper of the process's locale (LC_PAPER), A4 when the locale names none.
PageSize localePaper();

// The words of the document as paragraphs of plain text, in order (what the layout draws).
std::vector<std::string> paragraphs(const TranscriptInput& input, const std::string& stem);

// The document, titled `stem`. Fails (with the reason) when the page leaves no room for the text
// frame, is not finite or is larger than a PDF page may be, or when cairo cannot make it; never
// gives empty bytes.
[[nodiscard]] std::expected<base::Bytes, std::string> render(const TranscriptInput& input, const std::string& stem,
                                                             PageSize page);

}  // namespace TranscriptPdf
}  // namespace tallowmere
