#pragma once

// What the record's facts pane last showed, and the helpers its parts share: used by the pane's
// own source files only (RecordFactsView.cpp, RecordFactsHappened.cpp).

#include <QLayout>
#include <QWidget>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/FactsPane/SpeakerPane.hpp"
#include "app/Sharing/EveryMeetingOfferRows.hpp"
#include "core/Library/CopyLine.hpp"
#include "core/Library/KeptBackLine.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/RecordFacts.hpp"
#include "core/Library/RecordingBlocks.hpp"
#include "core/Library/ShareFact.hpp"
#include "core/Library/SharingPartner.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Naming/RecordPerson.hpp"
#include "core/Naming/SpeakerLines.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere::app {
namespace recordfacts {

using A = L10n::Argument;

inline void emptyLayout(QLayout* layout) {
  while (auto* item = layout->takeAt(0)) {
    if (auto* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    if (auto* inner = item->layout()) emptyLayout(inner);
    delete item;
  }
}

// Widgets laid into a shown parent are shown on the next turn of the event loop; the pane shows
// the ones it has just built at once, so it is never drawn, or grabbed, without them. Those hidden
// on purpose stay hidden.
inline void showPlaced(QWidget& parent) {
  for (auto* child : parent.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!(child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide))) child->show();
}

// What a record body shows in the speakers list: lines, no speech, or the record's state words.
enum class SpeakersBody { lines, noSpeech, words };

}  // namespace recordfacts

struct RecordFactsShown {
  struct When {
    marlowgate::Timestamp startedAt;
    double length = 0;
    std::optional<std::int64_t> mergedFrom;
    std::optional<RecordFacts::Voices> voices;
    std::optional<std::string> recordedBy;
    bool operator==(const When&) const = default;
  };
  struct Speakers {
    std::vector<SpeakerLine> lines;
    std::vector<RecordPerson> attendees;
    recordfacts::SpeakersBody body = recordfacts::SpeakersBody::words;
    std::optional<std::string> words;
    std::optional<std::string> detail;  // what to do about the state the words tell
    bool acceptsScreenshot = false;
    bool canReset = false;
    bool operator==(const Speakers&) const = default;
  };
  struct Happened {
    std::optional<CopyLine> copy;
    bool exportAvailable = false;
    bool last = false;
    // The record's share facts, each with the every-meeting partner it belongs to, and the
    // partners to whom every meeting can be offered.
    std::vector<std::pair<ShareFact, std::optional<SharingPartner>>> shares{};
    std::vector<EveryMeetingOfferRows::Partner> offers{};
    std::vector<SharingPartner> waiting{};
    std::optional<KeptBackLine> keptBack{};
    std::optional<base::UUID> withdrawFailed{};
    std::optional<bool> web{};
    bool operator==(const Happened&) const = default;
  };
  struct Recording {
    std::optional<RecordingBlocks::Section> section;
    bool open = false;
    bool operator==(const Recording&) const = default;
  };
  std::optional<base::UUID> record;
  std::optional<When> when;
  std::optional<Speakers> speakers;
  std::optional<Happened> happened;
  std::optional<Recording> recording;
  std::optional<SpeakerPane::Facts> pane;
};

}  // namespace tallowmere::app
