/*
 * Checks that converting enum values from other areas into usage words keeps their text, and that
 * audio, screen and camera objects map to a recording kind while the other listed kinds give none.
 * The first test hands converters as function pointers to one helper, which walks the source
 * enum's text table and compares each text with the token of the converted word. Converters that
 * are overloads of one name are picked by a cast, and the rest go through a small wrapper
 * template.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/EnumText.hpp"
#include "core/AccountModel/WebHandover.hpp"
#include "core/App/StoreRebuildReason.hpp"
#include "core/Environment/RetrySource.hpp"
#include "core/Environment/UsageWords.hpp"
#include "core/Export/WholeExportValues.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Library/OpenSource.hpp"

namespace tallowmere {
namespace {

// Every case of a type of another area reaches the event as the word of the same text.
template <typename E, typename Word>
void expectEveryCaseKeepsItsText(Word (*convert)(E)) {
  // The values come from the enum's own text table, so a case added there is tested with no change
  // here.
  for (const auto& [value, text] : base::EnumTexts<E>::cases)
    EXPECT_EQ(usage::token(convert(value)).text(), text) << text;
}

// Wraps usage::sameWord in a function of one argument, so that its address fits the helper's Word
// (*)(E) parameter.
template <typename Word, typename E>
Word viaSameWord(E value) {
  return usage::sameWord<Word>(value);
}

TEST(UsageWords, TheTypesOfOtherAreasBecomeTheWordsOfTheirTexts) {
  // usage::word is overloaded, so the cast names the overload to take; Word is then deduced from
  // the pointer's return type.
  expectEveryCaseKeepsItsText<TranscriptionEngine>(
      static_cast<usage::EngineWord (*)(TranscriptionEngine)>(usage::word));
  expectEveryCaseKeepsItsText<HeldDeletion::Reason>(
      static_cast<usage::HeldDeletionWord (*)(HeldDeletion::Reason)>(usage::word));
  expectEveryCaseKeepsItsText<ShareKind>(static_cast<usage::ShareKindWord (*)(ShareKind)>(usage::word));
  expectEveryCaseKeepsItsText<ShareSentVia>(static_cast<usage::ShareViaWord (*)(ShareSentVia)>(usage::word));
  expectEveryCaseKeepsItsText<ReportStatus>(static_cast<usage::ReportStatusWord (*)(ReportStatus)>(usage::word));
  // These values are listed by hand, so a quality added later is tested only once it is added
  // here.
  for (auto quality : {ScreenQuality::smallest, ScreenQuality::balanced, ScreenQuality::sharpest})
    EXPECT_EQ(usage::token(usage::word(quality)).text(), toText(quality));

  expectEveryCaseKeepsItsText<RetrySource>(viaSameWord<usage::RetrySource, RetrySource>);
  expectEveryCaseKeepsItsText<StoreRebuildReason>(viaSameWord<usage::StoreRebuildReason, StoreRebuildReason>);
  expectEveryCaseKeepsItsText<WholeExportStop>(viaSameWord<usage::ExportStopReason, WholeExportStop>);
  expectEveryCaseKeepsItsText<OpenSource>(viaSameWord<usage::OpenSource, OpenSource>);
  expectEveryCaseKeepsItsText<CopyScope>(viaSameWord<usage::CopyScope, CopyScope>);
  expectEveryCaseKeepsItsText<WebOpenSource>(viaSameWord<usage::WebOpenSource, WebOpenSource>);
  expectEveryCaseKeepsItsText<RecordingDetails::Image::Kind>(
      viaSameWord<usage::ImageKind, RecordingDetails::Image::Kind>);
}

TEST(UsageWords, OnlyRecordingFilesHaveARecordingKind) {
  struct Case {
    SyncObjectKind kind;
    std::optional<usage::RecordingKind> recording;
  };
  // Comparing whole optionals tells a kind without a recording word from one that maps to the
  // wrong word.
  for (const auto& c : {Case{SyncObjectKind::audio, usage::RecordingKind::audio},
                        Case{SyncObjectKind::screen, usage::RecordingKind::screen},
                        Case{SyncObjectKind::camera, usage::RecordingKind::camera},
                        Case{SyncObjectKind::details, std::nullopt}, Case{SyncObjectKind::transcript, std::nullopt},
                        Case{SyncObjectKind::image, std::nullopt}, Case{SyncObjectKind::other, std::nullopt}})
    EXPECT_EQ(usage::recordingKind(c.kind), c.recording) << base::toText(c.kind);
}

}  // namespace
}  // namespace tallowmere
