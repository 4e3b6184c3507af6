#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Localization/StringsDeclaration.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere::app {

// The open record's transcript lines as a Qt item model, one item per display line. The lines are
// taken again only when the model's lines version, the title or the count changed; a beat of
// playback or a selection never rebuilds them. The display text of a line is what screen readers
// say for it: a turn's time, speaker and words (marked while it plays), a quiet row's sentence.
class TranscriptLinesModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  TranscriptLinesModel(const L10n::Strings& strings, QObject* parent = nullptr);

  // Answers whether the lines were taken (the items were reset).
  bool update(const std::vector<DisplayLine>& lines, std::int64_t version, const std::string& title);
  const std::vector<DisplayLine>& lines() const { return lines_; }
  std::int64_t version() const { return version_; }
  const std::string& title() const { return title_; }
  // The row of the line with that index, or -1.
  int rowOf(std::int64_t index) const;
  // The rows of the turns that open a run with the voice among theirs, in order: the labels a
  // draft of the voice's name shows in. Gathered once per set of lines, not at every key.
  const std::vector<int>& runHeadsOf(const base::UUID& voiceID) const;

  std::function<std::string(const SpeakerLabel&)> speakerWords;
  // Whether the turn of that line index is the one playing.
  std::function<bool(std::int64_t)> playing;
  // Whether an image's file is missing, which its row then says.
  std::function<bool(const base::UUID&)> imageMissing;
  std::string spoken(const DisplayLine& line) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const L10n::Strings& strings_;
  void gatherRunHeads();

  std::vector<DisplayLine> lines_;
  std::map<base::UUID, std::vector<int>> runHeads_;
  std::int64_t version_ = -1;
  std::string title_;
};

}  // namespace tallowmere::app
