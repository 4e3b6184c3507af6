/*
 * Builds the request body in one buffer. `make` first refuses text that could break the framing,
 * then encodes the reference clips, and last drives `Writer` through the fields, the audio and the
 * closing boundary. `Writer` checks nothing itself, so whatever reaches it must have passed those
 * checks or be a fixed text.
 */
#include "core/Transcription/Requests/MultipartBody.hpp"

#include <algorithm>
#include <cctype>

#include "base/Base64.hpp"
#include "base/Text.hpp"
#include "base/UUID.hpp"

namespace tallowmere {

namespace {

constexpr std::string_view crlf = "\r\n";

bool isSafeFieldText(std::string_view text) {
  return !base::holdsASCIIControl(text) && text.find('"') == std::string_view::npos;
}

// The boundary is written both into the body and unquoted into the content type, so spaces are
// refused along with control characters and quotes.
bool isSafeBoundary(std::string_view boundary) {
  return !boundary.empty() && boundary.size() <= 70 && std::ranges::all_of(boundary, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7f && c != '"';
  });
}

class Writer {
 public:
  // Holds only a view of the boundary, which must outlive the writer.
  explicit Writer(std::string_view boundary, std::size_t expected) : boundary_(boundary) { bytes.reserve(expected); }

  void field(std::string_view name, std::string_view value) {
    opening();
    append("Content-Disposition: form-data; name=\"");
    append(name);
    append("\"");
    append(crlf);
    append(crlf);
    append(value);
    append(crlf);
  }
  // Unlike `field`, this ends without a line break; `closing` supplies it. The file therefore has
  // to be the last part, directly before `closing`.
  void file(base::ByteView audio) {
    opening();
    append("Content-Disposition: form-data; name=\"file\"; filename=\"part.m4a\"");
    append(crlf);
    append("Content-Type: audio/mp4");
    append(crlf);
    append(crlf);
    bytes.insert(bytes.end(), audio.begin(), audio.end());
  }
  // With the boundary X this writes a line break, then --X-- and another line break.
  void closing() {
    append(crlf);
    append("--");
    append(boundary_);
    append("--");
    append(crlf);
  }

  base::Bytes bytes;

 private:
  void opening() {
    append("--");
    append(boundary_);
    append(crlf);
  }
  void append(std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

  std::string_view boundary_;
};

}  // namespace

std::optional<MultipartBody> MultipartBody::make(const TranscriptionRequest& request, const std::string& boundary) {
  if (!isSafeBoundary(boundary) || !isSafeFieldText(request.model)) return std::nullopt;
  if (!std::ranges::all_of(request.references, [](const auto& r) { return isSafeFieldText(r.name); }))
    return std::nullopt;

  // Clips are encoded before the writer exists so that their size counts in the reservation.
  // Base64 turns 3 bytes into 4 characters: a 30000-byte WAV becomes 40000, plus 22 for the
  // prefix.
  std::vector<std::string> clips;
  // Only an estimate, with room for the part headers; a low one costs a reallocation, not
  // correctness.
  std::size_t expected = request.audio.size() + 1024;
  for (const auto& reference : request.references) {
    clips.push_back("data:audio/wav;base64," + base::base64::encode(reference.wav));
    expected += clips.back().size() + reference.name.size() + 256;
  }

  Writer out(boundary, expected);
  out.field("model", request.model);
  out.field("response_format", "diarized_json");
  out.field("chunking_strategy", "auto");
  // Each name is directly followed by its own clip, keeping the two repeated fields in the same
  // order.
  for (std::size_t i = 0; i < request.references.size(); ++i) {
    out.field("known_speaker_names[]", request.references[i].name);
    out.field("known_speaker_references[]", clips[i]);
  }
  out.file(request.audio);
  out.closing();
  return MultipartBody{std::move(out.bytes), "multipart/form-data; boundary=" + boundary};
}

std::string MultipartBody::freshBoundary() {
  std::string id = base::UUID::random().text();
  std::ranges::transform(id, id.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return "Tallowmere-" + id;
}

}  // namespace tallowmere
