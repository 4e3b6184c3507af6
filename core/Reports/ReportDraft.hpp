#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Service/ReportRecords.hpp"
#include "packages/formats/CodingDeclarations.hpp"
#include "packages/formats/FileKind.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

enum class ReportDraftState { editing, submitted };
enum class ReportTranscriptState { notWanted, pending, sent, unavailable };
enum class ReportImageSource { screenshot, dropped };

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::ReportDraftState> {
  using S = tallowmere::ReportDraftState;
  static constexpr std::array<std::pair<S, std::string_view>, 2> cases{
      {{S::editing, "editing"}, {S::submitted, "submitted"}}};
};
template <>
struct base::EnumTexts<tallowmere::ReportTranscriptState> {
  using T = tallowmere::ReportTranscriptState;
  static constexpr std::array<std::pair<T, std::string_view>, 4> cases{
      {{T::notWanted, "notWanted"}, {T::pending, "pending"}, {T::sent, "sent"}, {T::unavailable, "unavailable"}}};
};
template <>
struct base::EnumTexts<tallowmere::ReportImageSource> {
  using S = tallowmere::ReportImageSource;
  static constexpr std::array<std::pair<S, std::string_view>, 2> cases{
      {{S::screenshot, "screenshot"}, {S::dropped, "dropped"}}};
};

namespace tallowmere {

// One problem report from the moment the person starts composing it until the service holds all
// of it: the document "draft.json" in the draft's own folder (see ReportDraftStore).
struct ReportDraft {
  using State = ReportDraftState;
  using TranscriptState = ReportTranscriptState;

  struct Recording {
    double seconds = 0;
    bool operator==(const Recording&) const = default;
  };
  struct Image {
    using Source = ReportImageSource;
    base::UUID id;
    std::string file;  // inside the draft's "images" folder; see `isPlainImageFile`
    std::string name;  // as shown to the person
    Source source = Source::dropped;
    std::string contentType;
    std::int64_t bytes = 0;
    bool operator==(const Image&) const = default;
  };
  struct Sent {
    base::UUID id;
    std::string supportID;
    bool operator==(const Sent&) const = default;
  };
  // One file the report delivers besides its text, fixed at submission.
  struct Attachment {
    std::string localID;  // the image's id text, "recording" or "diagnostics"
    ReportAttachmentKind kind = ReportAttachmentKind::image;
    std::optional<base::UUID> attachmentID;  // the service's id, once the report exists
    std::int64_t bytes = 0;
    std::string md5;
    bool stored = false;
    bool operator==(const Attachment&) const = default;
  };

  static constexpr std::int64_t currentWordsVersion = 1;
  static const marlowgate::FileKind<ReportDraft>& kind();
  static std::vector<std::string> fieldPaths();

  ReportDraft() = default;
  ReportDraft(const base::UUID& clientID, const marlowgate::Timestamp& at);

  base::UUID clientID;
  marlowgate::Timestamp createdAt;
  marlowgate::Timestamp updatedAt;
  State state = State::editing;
  std::optional<base::UUID> accountID;
  std::string text;
  std::optional<Recording> recording;
  std::vector<Image> images;
  std::int64_t wordsVersion = currentWordsVersion;
  std::optional<std::int64_t> build;
  std::optional<std::string> appVersion;
  std::optional<std::string> deviceModel;
  std::optional<std::string> osVersion;
  std::optional<Sent> report;
  std::vector<Attachment> attachments;
  TranscriptState transcript = TranscriptState::notWanted;
  std::int64_t transcriptAttempts = 0;
  std::int64_t sendAttempts = 0;
  std::optional<std::string> lastFailureCode;
  bool ledgerWritten = false;

  // Text that is not only white space, a recording, or an image.
  bool hasContent() const;
  // The report exists on the service and holds every attachment.
  bool allStored() const;

  // The only file name an image may have: its own id's text (upper case, as written) and ".png"
  // or ".jpg". A name from the document is joined into a path and uploaded, so anything else counts
  // as a missing image.
  static bool isPlainImageFile(const Image& image);

  bool operator==(const ReportDraft&) const = default;
};

// Text with white space and line breaks removed at both ends.
std::string reportTrimmed(std::string_view text);

void decode(marlowgate::ObjectReader& in, ReportDraft::Recording& recording);
void encode(marlowgate::ObjectWriter& out, const ReportDraft::Recording& recording);
void decode(marlowgate::ObjectReader& in, ReportDraft::Image& image);
void encode(marlowgate::ObjectWriter& out, const ReportDraft::Image& image);
void decode(marlowgate::ObjectReader& in, ReportDraft::Sent& sent);
void encode(marlowgate::ObjectWriter& out, const ReportDraft::Sent& sent);
void decode(marlowgate::ObjectReader& in, ReportDraft::Attachment& attachment);
void encode(marlowgate::ObjectWriter& out, const ReportDraft::Attachment& attachment);
void decode(marlowgate::ObjectReader& in, ReportDraft& draft);
void encode(marlowgate::ObjectWriter& out, const ReportDraft& draft);

}  // namespace tallowmere
