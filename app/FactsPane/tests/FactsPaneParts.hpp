#pragma once

#include <vector>

#include "app/FactsPane/FactsPane.hpp"
#include "app/FactsPane/FactsPaneTabStrip.hpp"
#include "app/FactsPane/RecordFactsView.hpp"
#include "app/FactsPane/ScreenshotStatusView.hpp"
#include "app/FactsPane/SpeakerPane.hpp"
#include "app/FactsPane/SpeakerRow.hpp"
#include "app/FactsPane/VoiceLineRow.hpp"
#include "app/Record/LinkButton.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"

namespace tallowmere::app {

// The parts of the facts pane that tests press and read and the program never asks for. Each view
// names its parts class its friend, so that its public face is what the program uses.

class FactsPaneParts {
 public:
  explicit FactsPaneParts(const FactsPane& pane) : pane_(pane) {}
  FactsPaneTabStrip& tabStrip() const { return *pane_.strip_; }
  // The line under the tabs that tells how a dropped screenshot was read.
  ScreenshotStatusView& screenshotStatus() const { return *pane_.status_; }

 private:
  const FactsPane& pane_;
};

class ScreenshotStatusViewParts {
 public:
  explicit ScreenshotStatusViewParts(const ScreenshotStatusView& view) : view_(view) {}
  // Whether the line offers to undo what the screenshot changed.
  bool offersUndo() const { return !view_.undo_->isHidden(); }

 private:
  const ScreenshotStatusView& view_;
};

class RecordFactsViewParts {
 public:
  explicit RecordFactsViewParts(const RecordFactsView& view) : view_(view) {}
  QWidget& speakersList() const { return *view_.list_; }
  // The speakers' rows, in the order of the record's speaker lines.
  std::vector<SpeakerRow*> speakerRows() const {
    std::vector<SpeakerRow*> out;
    for (const auto& line : view_.library_->naming().speakerLines())
      if (const auto row = view_.rows_.find(line.id()); row != view_.rows_.end()) out.push_back(row->second);
    return out;
  }
  // The evidence of the selected speaker under its row; none while no voice is selected.
  SpeakerPane* speakerPane() const { return view_.pane_; }

 private:
  const RecordFactsView& view_;
};

class VoiceLineRowParts {
 public:
  explicit VoiceLineRowParts(const VoiceLineRow& row) : row_(row) {}
  // Whether the naming field is open in the row.
  bool holdsField() const { return row_.field_ != nullptr; }

 private:
  const VoiceLineRow& row_;
};

inline FactsPaneParts partsOf(const FactsPane& pane) { return FactsPaneParts(pane); }
inline ScreenshotStatusViewParts partsOf(const ScreenshotStatusView& view) { return ScreenshotStatusViewParts(view); }

inline RecordFactsViewParts partsOf(const RecordFactsView& view) { return RecordFactsViewParts(view); }
inline VoiceLineRowParts partsOf(const VoiceLineRow& row) { return VoiceLineRowParts(row); }

}  // namespace tallowmere::app
