/*
 * Reads a record into renderer input, renders it as Markdown or PDF, and puts the result in place
 * through a temporary folder beside the destination. `exportRecord` chains the other steps:
 * reading, rendering wholly in memory, then writing. Each step returns a `Failure` that ends the
 * chain, so a record that cannot be read or rendered never gets as far as touching the
 * destination. Nothing is kept between calls.
 */
#include "core/TranscriptOutput/TranscriptExporter.hpp"

#include <cerrno>
#include <cstdlib>

#include "base/Files.hpp"
#include "base/FolderSync.hpp"
#include "base/UUID.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/TranscriptOutput/TranscriptFile.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"

namespace tallowmere::TranscriptExporter {
namespace {

Failure failureOf(const base::files::FileError& error) {
  return error.isNoSpace() ? Failure::noSpace : Failure::couldNotWrite;
}

// A fresh folder beside `target`, on its volume, so the final rename is one step.
std::expected<std::filesystem::path, Failure> temporaryFolderBeside(const std::filesystem::path& target) {
  // A bare file name has an empty parent, which stands for the current folder.
  std::filesystem::path parent = target.parent_path().empty() ? "." : target.parent_path();
  std::string pattern = (parent / ".export-XXXXXX").string();
  // mkdtemp replaces the trailing X characters inside `pattern` itself, so the string must be
  // writable and afterwards holds the name of the folder created.
  if (::mkdtemp(pattern.data()) == nullptr)
    return std::unexpected(errno == ENOSPC || errno == EDQUOT ? Failure::noSpace : Failure::couldNotWrite);
  return std::filesystem::path(pattern);
}

}  // namespace

std::expected<Read, Failure> input(const std::filesystem::path& folder, const std::string& userName,
                                   const TranscriptStore& store) {
  // Details and transcript are both required; lacking either gives the same `unreadable`, with no
  // partial result. The stem comes from the details' start and title, the same base that
  // `suggestedName` builds on.
  std::optional<RecordingDetails> details = DetailsStore::read(folder);
  if (!details) return std::unexpected(Failure::unreadable);
  std::optional<Transcript> transcript = store.read(folder);
  if (!transcript) return std::unexpected(Failure::unreadable);
  TranscriptInput filled = TranscriptInput::fromRecord(*transcript, *details, userName);
  return Read{std::move(filled), TranscriptFile::base(details->startedAt, details->title)};
}

std::string suggestedName(const marlowgate::Timestamp& startedAt, const std::string& title, ExportFormat format) {
  std::string name = TranscriptFile::base(startedAt, title) + std::string(TranscriptFile::suffix);
  // Drops the last three characters, the ".md" that ends `TranscriptFile::suffix`, so " -
  // transcript.md" becomes " - transcript.pdf". This relies on the suffix keeping a
  // three-character extension.
  if (format == ExportFormat::pdf) name = name.substr(0, name.size() - 3) + ".pdf";
  return name;
}

std::expected<base::Bytes, Failure> pdf(const TranscriptInput& input, const std::string& stem, PageSize page) {
  // The renderer gives no bytes on failure, and that becomes an error here, so `write` is never
  // handed an empty document in its place.
  auto made = TranscriptPdf::render(input, stem, page);
  if (!made) return std::unexpected(Failure::couldNotRender);
  return std::move(*made);
}

std::expected<void, Failure> write(base::ByteView bytes, const std::filesystem::path& to) {
  auto folder = temporaryFolderBeside(to);
  if (!folder) return std::unexpected(folder.error());
  std::filesystem::path temporary = *folder / (base::UUID::random().text() + ".tmp");
  // Starts as success and changes only when a step fails. The `else if` chain runs each step only
  // after the one before it succeeded: write the temporary, move it to `to`, flush the folder.
  std::expected<void, Failure> outcome;
  if (auto wrote = base::files::writeAtomically(temporary, bytes); !wrote)
    outcome = std::unexpected(failureOf(wrote.error()));
  else if (auto moved = base::files::moveItem(temporary, to); !moved)
    outcome = std::unexpected(failureOf(moved.error()));
  // The file is in place; until its folder is flushed a power cut may still lose it.
  else if (auto flushed = base::files::syncFolder(to.parent_path()); !flushed)
    outcome = std::unexpected(failureOf(flushed.error()));
  (void)base::files::removeItem(*folder);
  // The temporary folder has been removed by now on success and failure alike. The result of that
  // removal is dropped, so it cannot hide the real outcome.
  return outcome;
}

std::expected<void, Failure> exportRecord(const std::filesystem::path& record, const std::string& userName,
                                          ExportFormat format, PageSize page, const std::filesystem::path& to,
                                          const TranscriptStore& store) {
  auto read = input(record, userName, store);
  if (!read) return std::unexpected(read.error());
  if (format == ExportFormat::pdf) {
    // The whole PDF is held in memory before `write` begins, so a rendering failure creates no
    // temporary folder.
    auto bytes = pdf(read->input, read->stem, page);
    if (!bytes) return std::unexpected(bytes.error());
    return write(*bytes, to);
  }
  // Markdown rendering has no failure path here. The text is kept in a local variable because
  // `write` takes only a view, which must stay valid until it returns.
  std::string text = TranscriptRenderer::render(read->input, read->stem);
  return write(base::viewOf(text), to);
}

}  // namespace tallowmere::TranscriptExporter
