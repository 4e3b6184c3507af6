/*
 * Holds the one report draft being composed and mirrors it to the draft store. Edits of text and
 * images end in changed, which stamps the draft and arms a delayed write; save writes at once, and
 * discard removes the stored draft and starts another. Once submitted_ is set, these edits leave
 * the draft as it is. Changes of the sender and the account are passed on to this model's own
 * observers.
 */
#include "core/Reports/ReportDraftModel.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "base/Files.hpp"
#include "base/MainQueue.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Reports/ReportRecorder.hpp"
#include "core/Reports/ReportsAccount.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// The length in UTF-16 code units of the UTF-8 sequence led by `lead`.
std::size_t draftModelUnits(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }
// The lead byte alone gives the length: 0x41 is 1 byte, 0xC3 is 2, 0xE2 is 3 and 0xF0 is 4.
std::size_t draftModelSequence(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// Whether the code point at `at` continues the character before it (a combining mark, a joiner, a
// variation selector or an emoji modifier), so a cut must not fall before it.
bool draftModelExtends(const std::string& text, std::size_t at) {
  auto lead = static_cast<unsigned char>(text[at]);
  auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(text[at + i]) & 0x3F); };
  const std::size_t length = draftModelSequence(lead);
  // A sequence cut off by the end of the text is refused before its missing bytes would be read.
  if (at + length > text.size()) return false;
  unsigned code = 0;
  if (length == 2)
    code = ((lead & 0x1Fu) << 6) | byte(1);
  else if (length == 3)
    code = ((lead & 0x0Fu) << 12) | (byte(1) << 6) | byte(2);
  else if (length == 4)
    code = ((lead & 0x07u) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
  else
    return false;
  // For the bytes CC 81 the code is 0x300 | 1 = 0x301, a combining accent, so it stays with the
  // letter before it.
  return (code >= 0x300 && code <= 0x36F) || code == 0x200D || (code >= 0xFE00 && code <= 0xFE0F) ||
         (code >= 0x1F3FB && code <= 0x1F3FF);
}

}  // namespace

// Cuts a UTF-8 text to a number of UTF-16 units and returns it whole if it fits exactly. With 2
// units, "a" followed by "e" and a combining accent becomes "a": the accent is the third unit, and
// the cut goes back to where the "e" began.
std::string ReportDraftModel::within(const std::string& text, std::size_t units) {
  std::size_t at = 0;
  std::size_t used = 0;
  std::size_t lastWhole = 0;  // where the last whole character ended
  while (at < text.size()) {
    auto lead = static_cast<unsigned char>(text[at]);
    // This comes before the limit check, so a character that does not fit is itself the place of
    // the cut.
    if (!draftModelExtends(text, at)) lastWhole = at;
    used += draftModelUnits(lead);
    if (used > units) return text.substr(0, lastWhole);
    at += draftModelSequence(lead);
  }
  return text;
}

// The observers are set up here and not in the constructor, because a weak pointer to the model
// exists only once a shared one owns it. Holding it weakly keeps the observations from keeping the
// model alive.
std::shared_ptr<ReportDraftModel> ReportDraftModel::make(Setup setup) {
  auto model = std::shared_ptr<ReportDraftModel>(new ReportDraftModel(std::move(setup)));
  // The sender's phases and the account are part of what the window shows: their changes are
  // this model's too.
  std::weak_ptr<ReportDraftModel> weak = model;
  if (model->setup_.sender)
    model->senderSeen_ = model->setup_.sender->observe([weak] {
      if (auto held = weak.lock()) held->senderChanged();
    });
  if (model->setup_.account)
    model->accountSeen_ = model->setup_.account->observe([weak] {
      if (auto held = weak.lock()) held->notifier_.notifyChanged();
    });
  return model;
}

void ReportDraftModel::senderChanged() {
  // A delivered draft learns its report, so the window can open that report in My Reports.
  if (!draft_->report)
    if (auto sent = setup_.sender->sentReport(draft_->clientID))
      draft_.change([&](ReportDraft& draft) { draft.report = *sent; });
  notifier_.notifyChanged();
}

ReportDraft ReportDraftModel::freshDraft() const { return ReportDraft(base::UUID::random(), setup_.now()); }

ReportDraftModel::ReportDraftModel(Setup setup)
    : setup_(std::move(setup)), notifier_(*setup_.mainQueue), draft_(notifier_) {
  auto drafts = setup_.store.all();
  // Goes from the end of the stored drafts to the last one still being edited and passes over
  // submitted ones. written_ tells that the store holds this draft, so a fresh one starts with it
  // false.
  for (auto it = drafts.rbegin(); it != drafts.rend(); ++it)
    if (it->state == ReportDraft::State::editing) {
      draft_.set(*it);
      written_ = true;
      break;
    }
  if (!written_) draft_.set(freshDraft());
  // A recording stored with the draft comes first; a meeting being recorded matters only when
  // there is none.
  if (draft_->recording) {
    const double seconds = draft_->recording->seconds;
    recorder_.set(Recorded{seconds, seconds >= ReportRecorder::mostSeconds});
  } else if (setup_.isMeetingRecording && setup_.isMeetingRecording()) {
    recorder_.set(MeetingRecording{});
  }
}

// Pending work is cancelled, not carried out: an edit still waiting for its delayed write is not
// written here, so save has to come before.
ReportDraftModel::~ReportDraftModel() {
  if (saving_) saving_();
  if (polling_) polling_();
}

void ReportDraftModel::logError(marlowgate::LogCode code) { setup_.log->error(LogCategories::reports, code); }

bool ReportDraftModel::signedIn() const { return setup_.account->session().has_value(); }

bool ReportDraftModel::canSubmit() const {
  return signedIn() && draft_->hasContent() && !*submitted_ && !isRecording();
}

std::optional<ReportSender::Phase> ReportDraftModel::phase() const {
  if (!*submitted_) return std::nullopt;
  if (auto phase = setup_.sender->phase(draft_->clientID)) return phase;
  // A submitted draft for which the sender has no phase yet is shown as being sent.
  return ReportSender::Sending{};
}

// The diagnostics text may arrive later, and is dropped if the model is gone by then.
void ReportDraftModel::opened() {
  if (setup_.record) setup_.record(ReportEvents::reportOpened(signedIn()));
  if (!setup_.makeDiagnostics) return;
  setup_.makeDiagnostics([weak = weak_from_this()](std::string text) {
    if (auto model = weak.lock()) model->diagnosticsText_.set(std::move(text));
  });
}

void ReportDraftModel::setText(const std::string& text) {
  if (*submitted_ || text == draft_->text) return;
  // Text over the limit is shortened, not refused.
  draft_.change([&](ReportDraft& draft) { draft.text = within(text, mostTextUnits); });
  changed();
}

void ReportDraftModel::changed() {
  draft_.change([&](ReportDraft& draft) { draft.updatedAt = setup_.now(); });
  // Each change cancels the write armed by the one before, so a run of quick edits leads to one
  // write, saveAfterSeconds after the last.
  if (auto cancel = std::exchange(saving_, nullptr)) cancel();
  saving_ = setup_.after(saveAfterSeconds, [weak = weak_from_this()] {
    if (auto model = weak.lock()) model->write();
  });
}

void ReportDraftModel::write() {
  if (*submitted_) return;
  if (auto cancel = std::exchange(saving_, nullptr)) cancel();
  // A draft emptied again is removed from the store, not kept as an empty document. While a
  // recording runs the draft is written even without other content.
  if (!draft_->hasContent() && !isRecording()) {
    if (written_) {
      setup_.store.remove(draft_->clientID);
      written_ = false;
    }
    return;
  }
  setup_.store.write(*draft_);
  written_ = true;
}

void ReportDraftModel::save() {
  if (*submitted_) return;
  if (isRecording()) stop(false);
  write();
}

void ReportDraftModel::discard() {
  if (*submitted_) return;
  // Read before the recording is discarded, since a recording counts as content and the event
  // tells what the person gave up.
  const bool hadContent = draft_->hasContent();
  discardRecording();
  if (auto cancel = std::exchange(saving_, nullptr)) cancel();
  setup_.store.remove(draft_->clientID);
  written_ = false;
  if (setup_.record) setup_.record(ReportEvents::reportAbandoned(hadContent));
  discarded_.set(true);
  // The fresh draft has a new client id, so later edits do not go to the removed one.
  draft_.set(freshDraft());
}

ReportDraftModel::ImageResult ReportDraftModel::addUnreadImage(const std::string& name, std::int64_t bytes,
                                                               ReportImageSource source) {
  // The limit is checked before the size, so a too large image offered to a full draft is refused
  // for the limit.
  if (auto refused = refusedBeforeLooking(source)) return *refused;
  return refuseTooLarge(name, bytes);
}

// An empty result means the image may be looked at. After submission the refusal leaves no line
// and no event; a full draft shows the limit, and records it only for a dropped image.
std::optional<ReportDraftModel::ImageResult> ReportDraftModel::refusedBeforeLooking(ReportImageSource source) {
  if (*submitted_) return ImageResult::limit;
  if (!imagesFull()) return std::nullopt;
  pictureLine_.set(Limit{});
  if (source == ReportImageSource::dropped && setup_.record)
    setup_.record(ReportEvents::reportImageDropped(ImageResult::limit));
  return ImageResult::limit;
}

ReportDraftModel::ImageResult ReportDraftModel::refuseTooLarge(const std::string& name, std::int64_t bytes) {
  pictureLine_.set(TooLarge{name, bytes});
  logError("report.image_too_large");
  if (setup_.record) setup_.record(ReportEvents::reportImageDropped(ImageResult::tooLarge));
  return ImageResult::tooLarge;
}

ReportDraftModel::ImageResult ReportDraftModel::addImage(base::ByteView data, const std::string& name,
                                                         const std::optional<std::string>& type,
                                                         ReportImageSource source) {
  if (auto refused = refusedBeforeLooking(source)) return *refused;
  // Encoding comes before anything is stored, so a refused image leaves no file behind. The file
  // extension, content type and size kept below are those of the encoded image, not of the data
  // passed in.
  auto encoded = ReportImages::encode(*setup_.images, data, type);
  if (!encoded) {
    if (auto* tooLarge = std::get_if<ReportImages::TooLarge>(&encoded.error()))
      return refuseTooLarge(name, tooLarge->bytes);
    pictureLine_.set(NotImage{name});
    logError("report.image_not_image");
    if (setup_.record) setup_.record(ReportEvents::reportImageDropped(ImageResult::notImage));
    return ImageResult::notImage;
  }
  const auto id = base::UUID::random();
  ReportDraft::Image image{id,
                           id.text() + "." + encoded->fileExtension,
                           name,
                           source,
                           encoded->contentType,
                           static_cast<std::int64_t>(encoded->data.size())};
  const auto folder = setup_.store.imagesFolder(draft_->clientID);
  (void)base::files::makeFolders(folder);
  // The file is written before the draft lists the image, so a failed write leaves no entry
  // without a file.
  if (!base::files::writeAtomically(folder / image.file, base::ByteView(encoded->data))) {
    pictureLine_.set(NotSaved{name});
    return ImageResult::notImage;
  }
  draft_.change([&](ReportDraft& draft) { draft.images.push_back(image); });
  // The image that takes the last place is still added, and the limit is shown at once.
  if (imagesFull())
    pictureLine_.set(Limit{});
  else
    pictureLine_.set(std::nullopt);
  if (source == ReportImageSource::dropped && setup_.record)
    setup_.record(ReportEvents::reportImageDropped(ImageResult::added));
  changed();
  return ImageResult::added;
}

// The result has three outcomes: an error is a failed screenshot, an empty value means there was
// nothing to take, and bytes go through addImage. If addImage refuses them, it sets the line
// itself and no screenshot event is recorded.
void ReportDraftModel::screenshotTaken(const std::expected<std::optional<base::Bytes>, bool>& result,
                                       const std::string& name) {
  using Shot = ReportEvents::ScreenshotResult;
  auto recordShot = [&](Shot shot) {
    if (setup_.record) setup_.record(ReportEvents::reportScreenshotTaken(shot));
  };
  if (!result) {
    pictureLine_.set(ScreenshotFailed{});
    logError("report.screenshot_failed");
    return recordShot(Shot::failed);
  }
  if (!*result) {
    pictureLine_.set(NothingToTake{});
    logError("report.nothing_to_screenshot");
    return recordShot(Shot::nothingToTake);
  }
  if (addImage(**result, name, std::string("image/png"), ReportImageSource::screenshot) == ImageResult::added)
    recordShot(Shot::added);
}

void ReportDraftModel::removeImage(const base::UUID& id) {
  if (*submitted_) return;
  auto found = std::ranges::find_if(draft_->images, [&](const ReportDraft::Image& image) { return image.id == id; });
  if (found == draft_->images.end()) return;
  // The file goes first, while `found` still points at the entry that the erase below removes. A
  // file that is missing or cannot be deleted does not keep the image in the draft.
  if (auto file = setup_.store.imageFile(draft_->clientID, *found)) {
    std::error_code ignored;
    std::filesystem::remove(*file, ignored);
  }
  draft_.change([&](ReportDraft& draft) {
    std::erase_if(draft.images, [&](const ReportDraft::Image& image) { return image.id == id; });
  });
  pictureLine_.set(std::nullopt);
  changed();
}

std::optional<std::filesystem::path> ReportDraftModel::imageFile(const ReportDraft::Image& image) const {
  return setup_.store.imageFile(draft_->clientID, image);
}

}  // namespace tallowmere
