#pragma once

#include <QObject>
#include <QRect>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QWidget;

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

class GuessCard;
class NameSuggestionList;
class SpeakerNameField;
class TranscriptLinesView;
class TurnHits;

// Shows the library model's naming field where the person opened it: over the speaker label of
// the turn being named, or over the pinned label, with the card of names floating below it (above
// when there is more room there) inside the record area. It draws the model's draft, suggestions
// and highlight and hands every edit, key and click to the model's naming operations; a mouse
// press anywhere else in the window keeps the name typed so far. Main thread only.
class NamingFieldHost final : public QObject {
  Q_OBJECT

 public:
  static constexpr int fieldHeight = 22;
  static constexpr int fieldMinimumWidth = 150;
  static constexpr int cardGap = 4;
  static constexpr int cardMinimumHeight = 96;

  // The field lives in the transcript, the card in `area`.
  NamingFieldHost(std::shared_ptr<LibraryModel> library, std::shared_ptr<TurnHits> hits, const L10n::Strings& strings,
                  Appearance appearance, TranscriptLinesView& transcript, QWidget& area);
  ~NamingFieldHost() override;

  // Reads the naming state and places the field and the card again.
  void refresh();
  void setAppearance(Appearance appearance);

  SpeakerNameField& field() const { return *field_; }
  NameSuggestionList& suggestions() const { return *list_; }
  GuessCard& guessCard() const { return *guess_; }
  bool isShown() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The frame of the label being named, in window coordinates; none when no field is open here or
  // its label is not in view.
  std::optional<QRectF> editedLabel() const;
  void hide();
  // Below the field, or above it when there is more room there and the card does not fit below.
  void placeCard(const QRect& fieldInArea, QWidget& card, int natural, int width);

  std::shared_ptr<LibraryModel> library_;
  std::shared_ptr<TurnHits> hits_;
  const L10n::Strings& strings_;
  TranscriptLinesView& transcript_;
  QWidget& area_;
  QWidget* box_;
  SpeakerNameField* field_;
  NameSuggestionList* list_;
  GuessCard* guess_ = nullptr;
  std::int64_t opened_ = -1;
};

}  // namespace tallowmere::app
