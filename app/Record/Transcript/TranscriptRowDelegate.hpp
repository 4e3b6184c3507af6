#pragma once

#include <QImage>
#include <QStyledItemDelegate>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Images/ThumbnailSource.hpp"
#include "app/Record/Transcript/CaretMotion.hpp"
#include "app/Record/Transcript/TranscriptRowState.hpp"
#include "app/Record/Transcript/TurnTextLayout.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Library/SearchMarks.hpp"
#include "core/Library/TranscriptImageBox.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere::app {

// Draws the rows of the transcript and measures them: a turn (its time in the margin column, the
// run-in speaker name, the words, the marked words of the playing turn, the words the library's
// search found) and the quiet rows of
// pauses, gaps, joins, silences and images. Heights depend on the column's width only, so they
// are measured once per width and lines version; text layouts are kept for the rows drawn lately.
// An image row shows its picture, asked of the thumbnail cache the first time the row is drawn and
// kept here by image, so painting never decodes or reads a file; a missing file shows a placeholder.
class TranscriptRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double sideInset = 24;
  static constexpr double columnGap = 12;
  static constexpr double wordsMaximum = 576;
  static constexpr double caretWidth = 1.5;

  TranscriptRowDelegate(const L10n::Strings& strings, Appearance appearance, const TranscriptRowState& state,
                        QObject* parent = nullptr);

  // The lines drawn (owned by the transcript's item model) and the words of a speaker label.
  void setLines(const std::vector<DisplayLine>* lines);
  std::function<std::string(const SpeakerLabel&)> speakerWords;
  // The label a turn of these voices shows while one of them is being named (the name typed so
  // far); none otherwise.
  std::function<std::optional<SpeakerLabel>(const std::vector<base::UUID>&)> draftLabel;
  // The file of an image of the open record, whether it is missing, and which image is chosen.
  std::function<std::optional<std::filesystem::path>(const base::UUID&)> imageFile;
  std::function<bool(const base::UUID&)> imageMissing;
  std::function<std::optional<base::UUID>()> chosenImage;
  // Pixels per point of the screen the transcript is on.
  double scale = 1;
  // The picture's place in an image row, in the row's coordinates; none for other rows.
  std::optional<QRectF> pictureRect(int row) const;
  // The picture of an image as the cache holds it now; null until it arrived. The first ask
  // starts its load.
  QImage picture(const RecordingDetails::Image& image) const;
  // Whether the desktop asks for reduced motion (read at every move of the caret).
  std::function<bool()> reduceMotion;
  void setAppearance(Appearance appearance) { appearance_ = appearance; }
  // The viewport's width; a change measures every row again.
  bool setWidth(double width);
  // Forgets measured heights and layouts: the lines changed.
  void forget();
  // Forgets the rows' heights and layouts only (a label's draft changed); answers whether a
  // height changed. Rows about to be drawn keep the words they are measured with, so that they
  // are laid out once, not once to measure and once to draw.
  bool forgetRows(const std::vector<int>& rows, bool drawnNext = false);
  // Drops the rows' laid-out words but keeps their heights, for rows measured again later; the
  // rows in order.
  void forgetLayouts(const std::vector<int>& rows);

  double marginWidth() const { return margin_; }
  double wordsLeft() const { return sideInset + margin_ + columnGap; }
  double wordsWidth() const;
  double rowHeight(int row) const;
  // The turn's laid-out words and where they sit inside the row, for hit tests and carets.
  const TurnTextLayout* turnLayout(int row) const;
  QPointF wordsOrigin(int row) const;
  // Where the run-in speaker name of a turn that opens a run lies in the row; none for other rows.
  std::optional<QRectF> labelRect(int row) const;
  // The caret before the word heard at the playhead, in the row's coordinates; none unless the
  // row is marked.
  std::optional<QRectF> caret(int row) const;
  // Where the caret is drawn now: on its way from its former place to `caret(row)`.
  std::optional<QRectF> drawnCaret(int row) const;
  CaretMotion& caretMotion() const { return *motion_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 signals:
  // Told when a picture arrived, so the rows can be drawn again.
  void pictureArrived();

 private:
  const DisplayLine* line(int row) const;
  TranscriptImageBox imageBox(const RecordingDetails::Image& image) const;
  bool missing(const RecordingDetails::Image& image) const;
  void paintImage(QPainter& painter, const QRectF& rect, const DisplayLine& shown,
                  const RecordingDetails::Image& image) const;
  QString nameRoom(const DisplayLine::Turn& turn) const;
  void paintTurn(QPainter& painter, const QRectF& rect, int row, const DisplayLine::Turn& turn) const;
  void paintQuiet(QPainter& painter, const QRectF& rect, const DisplayLine& line) const;
  void paintTime(QPainter& painter, const QRectF& rect, double baseline, double seconds, bool current,
                 const PaletteColour& colour) const;
  double quietHeight(const DisplayLine& line) const;
  // Where the library's search lies in a turn's words, worked out once per turn and search.
  const std::vector<SearchMark>& searchMarks(std::int64_t index, const DisplayLine::Turn& turn) const;
  double topSpace(const DisplayLine& line) const;

  const L10n::Strings& strings_;
  Appearance appearance_;
  const TranscriptRowState& state_;
  const std::vector<DisplayLine>* lines_ = nullptr;
  double width_ = 0;
  double margin_ = 0;
  mutable std::vector<double> heights_;
  mutable std::map<int, std::unique_ptr<TurnTextLayout>> layouts_;
  mutable std::string marksSearch_;
  mutable std::map<std::int64_t, std::vector<SearchMark>> searchMarks_;
  CaretMotion* motion_;
  ThumbnailSource* pictures_;
};

}  // namespace tallowmere::app
