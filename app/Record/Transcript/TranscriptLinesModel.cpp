#include "app/Record/Transcript/TranscriptLinesModel.hpp"

#include <algorithm>

#include "app/Images/ImageSpoken.hpp"
#include "app/Record/Transcript/QuietRowWords.hpp"
#include "base/Overloaded.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/LibrarySentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

using base::Overloaded;

TranscriptLinesModel::TranscriptLinesModel(const L10n::Strings& strings, QObject* parent)
    : QAbstractListModel(parent), strings_(strings) {}

bool TranscriptLinesModel::update(const std::vector<DisplayLine>& lines, std::int64_t version,
                                  const std::string& title) {
  if (version == version_ && title == title_ && lines.size() == lines_.size()) return false;
  beginResetModel();
  lines_ = lines;
  version_ = version;
  title_ = title;
  gatherRunHeads();
  endResetModel();
  return true;
}

void TranscriptLinesModel::gatherRunHeads() {
  runHeads_.clear();
  for (std::size_t row = 0; row < lines_.size(); ++row)
    if (const auto* turn = lines_[row].turn(); turn && turn->opensRun)
      for (const auto& voice : turn->voiceIDs) {
        auto& rows = runHeads_[voice];
        // A turn that names a voice twice is still one row.
        if (rows.empty() || rows.back() != static_cast<int>(row)) rows.push_back(static_cast<int>(row));
      }
}

const std::vector<int>& TranscriptLinesModel::runHeadsOf(const base::UUID& voiceID) const {
  static const std::vector<int> none;
  const auto found = runHeads_.find(voiceID);
  return found == runHeads_.end() ? none : found->second;
}

int TranscriptLinesModel::rowOf(std::int64_t index) const {
  // Lines are numbered by their place in the list; look there first.
  if (index >= 0 && index < static_cast<std::int64_t>(lines_.size()) &&
      lines_[static_cast<std::size_t>(index)].index == index)
    return static_cast<int>(index);
  auto found = std::find_if(lines_.begin(), lines_.end(), [&](const DisplayLine& line) { return line.index == index; });
  return found == lines_.end() ? -1 : static_cast<int>(found - lines_.begin());
}

int TranscriptLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

std::string TranscriptLinesModel::spoken(const DisplayLine& line) const {
  using A = L10n::Argument;
  return std::visit(
      Overloaded{
          [&](const DisplayLine::Turn& turn) {
            const std::string speaker = speakerWords ? speakerWords(turn.speaker) : std::string();
            const std::string said =
                strings_.fill(L10n::libraryTurnSpokenFormat, {A::text("time", ElapsedClock::panel(turn.start)),
                                                              A::text("speaker", speaker), A::text("text", turn.text)});
            if (!playing || !playing(line.index)) return said;
            return strings_.fill(L10n::libraryTurnPlayingFormat, {A::text("name", said)});
          },
          [&](const RecordingDetails::Cut& cut) { return QuietRowWords::pause(strings_, cut); },
          [&](const DisplayLine::Silence& silence) { return QuietRowWords::silence(strings_, silence.length); },
          // The row's own sentence says the length and which audio is missing.
          [&](const Transcript::Gap& gap) {
            return strings_.fill(L10n::libraryGapSpokenFormat,
                                 {A::text("time", ElapsedClock::panel(gap.start.value)),
                                  A::text("sentence", QuietRowWords::gap(strings_, gap))});
          },
          [&](const RecordingDetails::Join& join) {
            return L10n::joinSpoken(strings_, ElapsedClock::panel(join.at.value), join.title,
                                    QuietRowWords::joinStart(strings_, join));
          },
          [&](const RecordingDetails::Image& image) {
            return imageSpokenWords(strings_, image, imageMissing && imageMissing(image.id));
          },
      },
      line.content);
}

QVariant TranscriptLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role != Qt::AccessibleTextRole && role != Qt::DisplayRole) return {};
  const std::string said = spoken(lines_[static_cast<std::size_t>(index.row())]);
  if (said.empty()) return {};
  return QString::fromStdString(said);
}

}  // namespace tallowmere::app
