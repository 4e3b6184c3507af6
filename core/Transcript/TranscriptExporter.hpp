#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "base/Bytes.hpp"
#include "core/Settings/ExportFormat.hpp"
#include "core/Transcript/TranscriptInput.hpp"
#include "core/Transcript/TranscriptPdf.hpp"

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

struct Read {
  TranscriptInput input;
  std::string stem;  // the record's base file name; heads the PDF and is its title
  bool operator==(const Read&) const = default;
};

std::expected<Read, Failure> input(const std::filesystem::path& folder, const std::string& userName,
                                   const TranscriptStore& store);
std::string suggestedName(const marlowgate::Timestamp& startedAt, const std::string& title, ExportFormat format);
std::expected<base::Bytes, Failure> pdf(const TranscriptInput& input, const std::string& stem, PageSize page);
// Replaces `to` whole, through a temporary folder beside it; the old content stays on failure.
std::expected<void, Failure> write(base::ByteView bytes, const std::filesystem::path& to);
std::expected<void, Failure> exportRecord(const std::filesystem::path& record, const std::string& userName,
                                          ExportFormat format, PageSize page, const std::filesystem::path& to,
                                          const TranscriptStore& store);

}  // namespace TranscriptExporter
}  // namespace tallowmere
