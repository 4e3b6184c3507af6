/*
 * Puts an editable name field over a speaker's label in the transcript and a card of suggestions,
 * or of one guess, beside it. The naming model holds the truth: the widgets' callbacks only tell
 * it what was done, and refresh reads it back, finds the edited label, and shows, moves or hides
 * everything to match. The label frames come in through the shared hits in window coordinates, and
 * the frames of the field and its card go out the same way. Refresh must therefore run after the
 * labels have been placed.
 */
#include "app/Record/Naming/NamingFieldHost.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/Record/Naming/GuessCard.hpp"
#include "app/Record/Naming/NameSuggestionList.hpp"
#include "app/Record/Naming/SpeakerNameField.hpp"
#include "app/Record/Naming/SuggestionRows.hpp"
#include "app/Record/Transcript/TranscriptLinesModel.hpp"
#include "app/Record/Transcript/TranscriptLinesView.hpp"
#include "app/Record/Transcript/TurnHits.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/RoundedBox.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

namespace {

constexpr int fieldInset = 4;

// The field's rounded box: the canvas inside a thin line in the label colour.
class FieldBox final : public QWidget {
 public:
  FieldBox(Appearance appearance, QWidget* parent) : QWidget(parent), appearance_(appearance) {}
  void setAppearance(Appearance appearance) {
    appearance_ = appearance;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedBox(painter, rect(), 4, qColour(Palette::libraryCanvas, appearance_),
                    qColour(Palette::label, appearance_));
  }

 private:
  Appearance appearance_;
};

// The turn whose label shows the model's open field: the field's voice is one of the turn's and
// the segments it was opened with are exactly the turn's.
bool isEdited(const LibraryModel& library, const DisplayLine::Turn& turn) {
  const auto& voice = library.namingField().editingVoice.get();
  // A naming opened in the speakers view has its field elsewhere, so no turn here counts as
  // edited.
  if (!voice || library.namingField().namingInSpeakersView.get()) return false;
  if (std::find(turn.voiceIDs.begin(), turn.voiceIDs.end(), *voice) == turn.voiceIDs.end()) return false;
  // Compared in order and in full: a turn with segments 4 and 5 does not match a field opened with
  // 4 alone. This tells apart several turns of the same voice.
  std::vector<std::int64_t> segments;
  for (const auto& segment : turn.segments) segments.push_back(segment.index);
  return segments == library.namingField().editingSegments.get();
}

}  // namespace

NamingFieldHost::NamingFieldHost(std::shared_ptr<LibraryModel> library, std::shared_ptr<TurnHits> hits,
                                 const L10n::Strings& strings, Appearance appearance, TranscriptLinesView& transcript,
                                 QWidget& area)
    : QObject(&area),
      library_(std::move(library)),
      hits_(std::move(hits)),
      strings_(strings),
      transcript_(transcript),
      area_(area) {
  // The field belongs to the transcript, while both cards belong to the area, so that a card can
  // reach past the transcript's edges.
  auto* box = new FieldBox(appearance, &transcript);
  box_ = box;
  box_->setObjectName("library.speaker.fieldBox");
  auto* row = new QHBoxLayout(box_);
  row->setContentsMargins(fieldInset, 0, fieldInset, 0);
  field_ = new SpeakerNameField(box_);
  field_->setAccessibleName(qText(strings_.words(L10n::speakerFieldSpoken)));
  row->addWidget(field_);
  box_->hide();
  transcript.keepAbovePinned(box_);
  field_->change = [this](const std::string& text) { library_->namingField().updateDraft(text); };
  field_->submit = [this] { library_->namingField().submitName(); };
  field_->cancel = [this] { library_->namingField().cancelNaming(); };
  field_->move = [this](int step) { library_->namingField().moveHighlight(step); };

  list_ = new NameSuggestionList(appearance, &area);
  list_->setAccessibleName(qText(strings_.words(L10n::suggestionsSpoken)));
  list_->spokenName = list_->accessibleName();
  list_->choose = [this](const NameSuggestion& suggestion) { library_->namingField().choose(suggestion); };
  list_->notParticipant = [this] { library_->namingField().chooseNotParticipant(); };
  guess_ = new GuessCard(strings_, appearance, &area);
  guess_->playFrom = [this](double at) { library_->lines().playFrom(at); };
  guess_->keep = [this] {
    // The voice is read again at the click, as the naming may have ended since the card was shown.
    if (const auto voice = library_->namingField().editingVoice.get()) library_->namingField().keepSuggestion(*voice);
  };
  // Watching the whole application is what lets a press on an unrelated widget end the naming.
  qApp->installEventFilter(this);
}

NamingFieldHost::~NamingFieldHost() { qApp->removeEventFilter(this); }

void NamingFieldHost::setAppearance(Appearance appearance) {
  static_cast<FieldBox*>(box_)->setAppearance(appearance);
  QPalette colours = field_->palette();
  colours.setColor(QPalette::Base, qColour(Palette::libraryCanvas, appearance));
  colours.setColor(QPalette::Text, qColour(Palette::label, appearance));
  field_->setPalette(colours);
  list_->setAppearance(appearance);
}

// Asks whether the box itself was hidden, so the answer stays true while only its window is out of
// sight.
bool NamingFieldHost::isShown() const { return !box_->isHidden(); }

std::optional<QRectF> NamingFieldHost::editedLabel() const {
  if (!library_->namingField().editingVoice.get() || library_->namingField().namingInSpeakersView.get())
    return std::nullopt;
  // While the naming is in the pinned label, that label is tried first; if it has no frame or does
  // not match, the search goes on among the lines.
  if (library_->lines().editingInPinned.get()) {
    const auto& run = library_->lines().pinnedRun.get();
    if (run && hits_->pinnedLabelFrame && isEdited(*library_, run->turn)) return hits_->pinnedLabelFrame;
  }
  const TranscriptLinesModel& shown = transcript_.lines();
  // A voice can head many runs, so each is checked against the segments. The turn is used without
  // a test, which relies on every row returned here being a turn.
  for (const int row : shown.runHeadsOf(*library_->namingField().editingVoice.get())) {
    const DisplayLine& line = shown.lines()[static_cast<std::size_t>(row)];
    const auto* turn = line.turn();
    if (!isEdited(*library_, *turn)) continue;
    // The frames are filed under the line's own index, not its row in the view.
    const auto label = hits_->labels.find(line.index);
    if (label != hits_->labels.end()) return label->second;
    return std::nullopt;  // scrolled out of view
  }
  return std::nullopt;
}

void NamingFieldHost::hide() {
  // The focus is handed to the transcript before the box disappears; otherwise Qt would choose
  // where it goes.
  if (box_->hasFocus() || field_->hasFocus()) transcript_.setFocus(Qt::OtherFocusReason);
  box_->hide();
  list_->hide();
  guess_->hide();
  // Cleared so that nobody reading the hits finds a frame for a field or card that is gone.
  hits_->fieldFrame.reset();
  hits_->suggestionsFrame.reset();
}

void NamingFieldHost::refresh() {
  const auto label = editedLabel();
  if (!label) return hide();
  QWidget* top = transcript_.window();
  const QString draft = qText(library_->namingField().draft.get());
  // The field grows with its text: a draft 120 wide asks for 120 + 8 + 8 = 136 and a label 100
  // wide for 108, so 136 wins unless the minimum width is larger.
  const double textWidth = QFontMetricsF(field_->font()).horizontalAdvance(draft) + 2 * fieldInset + 8;
  const int width =
      static_cast<int>(std::ceil(std::max({double(fieldMinimumWidth), textWidth, label->width() + 2 * fieldInset})));
  // The label's frame is in window coordinates and the box sits in the transcript. Moving left by
  // the inset puts the field's text where the label's began, and the box is centred on the label's
  // height.
  const QPoint at =
      transcript_.mapFrom(top, QPoint(static_cast<int>(std::lround(label->left())) - fieldInset,
                                      static_cast<int>(std::lround(label->center().y() - fieldHeight / 2.0))));
  box_->setGeometry(QRect(at, QSize(width, fieldHeight)));
  box_->raise();
  // Must be read before the box is shown, since showing it clears the hidden state. The opening
  // number also catches a naming that moves straight to another label while the box stays visible.
  const bool fresh = box_->isHidden() || library_->namingField().namingOpened.get() != opened_;
  box_->show();
  // Every new naming is a fresh field: the prefilled name all selected, the focus taken.
  if (fresh) {
    opened_ = library_->namingField().namingOpened.get();
    field_->open(draft, !library_->namingField().draftWasUntouched.get());
  } else {
    // The same naming goes on, so the text is brought up to date without opening the field again.
    field_->showText(draft);
  }
  hits_->fieldFrame = QRectF(box_->geometry().translated(transcript_.mapTo(top, QPoint(0, 0))));

  SuggestionRowsInput input;
  input.suggestions = library_->namingField().suggestions.get();
  input.invitesTyping = library_->namingField().invitesTyping();
  input.namesSwitchedOff = library_->lines().namesKillSwitch().has_value();
  input.offersNotParticipant = library_->namingField().offersNotParticipant();
  // Without a highlight to show, the input's own default stands and the model's stored position is
  // not passed on.
  if (library_->namingField().showsHighlight()) input.highlight = library_->namingField().highlightedSuggestion.get();
  // The cards are children of the area, so the field's place is needed in the area's coordinates.
  const QRect fieldInArea(transcript_.mapTo(&area_, box_->geometry().topLeft()), box_->size());
  // A mark's proposal takes the card's place, and is placed as the card is.
  if (const auto guess = library_->naming().guessCard()) {
    list_->hide();
    guess_->showGuess(guess->first, guess->second);
    placeCard(fieldInArea, *guess_, guess_->naturalHeight(), GuessCard::cardWidth);
    return;
  }
  guess_->hide();
  // The rows go in before the height is asked for, because the natural height is worked out from
  // them.
  list_->showRows(suggestionRows(strings_, input));
  placeCard(fieldInArea, *list_, list_->naturalHeight(), NameSuggestionList::cardWidth);
}

// Below the field when there is as much room there as above, or when the card fits below;
// otherwise above it. Never beyond the area's edges, never less than 96 points tall.
void NamingFieldHost::placeCard(const QRect& field, QWidget& card, int natural, int width) {
  const int below = area_.height() - (field.y() + field.height()) - cardGap;
  const int above = field.y() - cardGap;
  // In an area 600 tall with a field 24 high at y 500, leaving the gap aside, there is 76 below
  // and 500 above. A card 200 tall goes above, at y 300; one 60 tall fits and goes below.
  const bool goesBelow = above <= below || natural <= below;
  const int maxHeight = std::max(goesBelow ? below : above, cardMinimumHeight);
  // A card shorter than the room keeps its natural height, and a taller one is cut to the room.
  const int height = std::min(maxHeight, natural);
  // Lined up with the field's left edge unless that would cross the right one: in an area 800
  // wide, a card 330 wide starts at 470 at most, even for a field at 600. An area narrower than
  // the card gives 0.
  const int x = std::min(std::max(area_.width() - width, 0), field.x());
  const int y = goesBelow ? field.y() + field.height() + cardGap : std::max(field.y() - cardGap - height, 0);
  card.setGeometry(x, y, width, height);
  card.show();
  card.raise();
  // Whichever card is placed, the list or the guess, reports its frame here in window coordinates.
  hits_->suggestionsFrame = QRectF(card.geometry().translated(area_.mapTo(area_.window(), QPoint(0, 0))));
}

// A press anywhere in the window outside the field and its card ends the naming, keeping the name.
bool NamingFieldHost::eventFilter(QObject* watched, QEvent* event) {
  // Each path returns false, so the press still reaches the widget it was meant for.
  if (event->type() != QEvent::MouseButtonPress || box_->isHidden()) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Presses in other windows, such as a dialog, leave the naming open.
  if (!widget || widget->window() != area_.window()) return false;
  // The box's children count as its own, so a press in the text field does not end the naming.
  for (QWidget* own : {box_, static_cast<QWidget*>(list_), static_cast<QWidget*>(guess_)})
    if (widget == own || own->isAncestorOf(widget)) return false;
  library_->namingField().keepName();
  return false;
}

}  // namespace tallowmere::app
