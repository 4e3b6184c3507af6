#pragma once

#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/Naming/MarkLanding.hpp"
#include "core/Naming/SpeakerEvidence.hpp"
#include "core/Naming/SpeakerLines.hpp"

class QVBoxLayout;

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

class VoiceLineRow;

// What is known about the speaker of the selected voice, shown under its row in the speakers
// list before the person names it: its voices and how much it speaks, whom the marks made while
// recording propose (one person, several in conflict, or nobody), the marks that landed on it and
// those that landed on no voice, whether it is set aside, and its turns to jump to. Its buttons
// call the library model; it is built again whenever what it shows changed.
class SpeakerPane final : public QWidget {
  Q_OBJECT

 public:
  // One of the speaker's turns, by its line in the shown transcript.
  struct Turn {
    std::int64_t index = 0;
    double start = 0;
    std::string speaker;  // the label's words
    std::string text;
    bool operator==(const Turn&) const = default;
  };
  // Everything the pane shows, read from the model at once so that the host can tell a change.
  struct Facts {
    base::UUID voiceID;
    SpeakerEvidence evidence;
    std::vector<VoiceLine> voices;  // empty for a speaker of one voice
    std::string userName;           // the words of the person's own line, for their voice's row
    std::vector<MarkLanding::Unlanded> unlanded;
    std::vector<Turn> turns;
    std::optional<base::UUID> playing;  // the mark whose clip plays
    bool operator==(const Facts&) const = default;
  };
  // None when the model has no evidence for the voice.
  static std::optional<Facts> read(LibraryModel& library, const base::UUID& voiceID);

  SpeakerPane(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance, Facts facts,
              QWidget* parent = nullptr);

  const Facts& facts() const { return facts_; }
  QString title() const;
  // The row of one of the speaker's voices; none when the block is not shown or lacks it.
  VoiceLineRow* voiceRow(const base::UUID& voiceID) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Clicks on the pane stay in it: they never reach the list, which would drop the selection.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void addProposal(QVBoxLayout& column);
  void addMoments(QVBoxLayout& column);
  void addUnlanded(QVBoxLayout& column);
  void addVoices(QVBoxLayout& column);
  void addSetAside(QVBoxLayout& column);
  void addTurns(QVBoxLayout& column);

  std::shared_ptr<LibraryModel> library_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  Facts facts_;
  std::map<base::UUID, VoiceLineRow*> voiceRows_;
};

}  // namespace tallowmere::app
