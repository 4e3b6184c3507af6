/*
 * Shows what is known of one speaker, from a snapshot that read() takes out of the library and the
 * constructor turns into widgets from top to bottom. The pane does not follow the library by
 * itself: a change shows only in a pane built from a fresh snapshot. Clicks and hovering go
 * straight to the model's naming, through handlers that hold the model weakly and copy the
 * identifiers they need. Those handlers do not touch the pane, so they do not rely on it still
 * standing after the model has acted.
 */
#include "app/FactsPane/SpeakerPane.hpp"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/FactsPane/MomentRow.hpp"
#include "app/FactsPane/VoiceLineRow.hpp"
#include "app/Library/LibraryWords.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "app/UI/VerticalScroll.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/LibrarySentences.hpp"
#include "core/Localization/Sentences/MeetingSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

using A = L10n::Argument;

QLabel* paneWords(const QString& words, const QFont& font, const PaletteColour& colour, Appearance appearance,
                  QWidget* parent, const char* identifier = nullptr) {
  auto* label = plainTextLabel(words, font, qColour(colour, appearance), parent);
  // Without an identifier the label keeps an empty object name.
  if (identifier) label->setObjectName(identifier);
  return label;
}

// A choice between the names the marks gave: as wide as its words where the pane allows, else its
// words cut at the end (the whole of them in the tooltip), so a long name never widens the pane.
class ChoiceButton final : public QPushButton {
 public:
  ChoiceButton(const QString& words, QWidget* parent) : QPushButton(words, parent), words_(words) {
    setToolTip(words_.toHtmlEscaped());
  }
  // Swaps the width of the text now shown for that of the whole words. With a base hint of 84, a
  // cut text of 60 and whole words of 140, the hint is 84 - 60 + 140 = 164. If the hint followed
  // the cut text, a button once narrowed would not ask for its room back.
  QSize sizeHint() const override {
    QSize size = QPushButton::sizeHint();
    size.setWidth(size.width() - fontMetrics().horizontalAdvance(text()) + fontMetrics().horizontalAdvance(words_));
    return size;
  }
  // Lets a layout squeeze the button down to its padding and four ellipsis widths, or to the base
  // minimum where that is smaller.
  QSize minimumSizeHint() const override {
    QSize size = QPushButton::minimumSizeHint();
    size.setWidth(std::min(size.width(), padding() + fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) * 4));
    return size;
  }

 protected:
  // Cuts from words_, never from the text already cut, so widening brings the letters back. The
  // text is set only when it differs, since setText() asks for a new layout, which could lead back
  // here.
  void resizeEvent(QResizeEvent* event) override {
    QPushButton::resizeEvent(event);
    const QString shown = fontMetrics().elidedText(words_, Qt::ElideRight, std::max(width() - padding(), 0));
    if (shown != text()) setText(shown);
  }

 private:
  // What the button needs besides its words, measured on the text now shown: a hint of 84 with a
  // text of 60 leaves 24.
  int padding() const { return QPushButton::sizeHint().width() - fontMetrics().horizontalAdvance(text()); }
  QString words_;
};

// A turn's words on two lines at most, the second cut at the end to whatever width the layout
// gives them: enough to tell the turns apart, the whole words in the tooltip.
class TurnWords final : public QLabel {
 public:
  // addTurns() sizes its rows by this number too, so the rows and the drawing stay in step.
  static constexpr int mostLines = 2;
  using QLabel::QLabel;
  // A minimum width of 1 lets the layout make the words as narrow as the pane requires. The height
  // hint is two lines even for short words, and does not depend on the width.
  QSize minimumSizeHint() const override { return {1, lineHeight()}; }
  QSize sizeHint() const override { return {QLabel::sizeHint().width(), lineHeight() * mostLines}; }
  bool hasHeightForWidth() const override { return false; }

 protected:
  // Replaces the label's own drawing, so the colour and font are taken from the widget here and
  // the text is drawn as it stands, character for character.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QFontMetrics metrics = fontMetrics();
    const QString words = text();
    // The first line breaks between words where it can; the second takes the rest, cut.
    int fits = words.size();
    // Steps back one space at a time until the start fits. With room for eight even letters, "one
    // two three" goes from 13 to 7 and leaves "one two". A word too long for the line has no space
    // to fall back on and loses one character a step; testing for space > 0 keeps a leading space
    // from emptying the line. At width 0 the count reaches 0 and the loop ends.
    while (fits > 0 && metrics.horizontalAdvance(words.left(fits)) > width()) {
      const int space = words.lastIndexOf(' ', fits - 1);
      fits = space > 0 ? space : fits - 1;
    }
    // Centres the lines actually used: at height 40 with lines of 16, two lines start at 4 and a
    // single one at 12.
    const int top = (height() - lineHeight() * (fits < words.size() ? mostLines : 1)) / 2;
    painter.drawText(QRect(0, top, width(), lineHeight()), Qt::AlignLeft | Qt::AlignVCenter, words.left(fits));
    // The rest begins with the space the line broke at, which trimmed() takes off so both lines
    // start at the same edge.
    if (fits < words.size())
      painter.drawText(QRect(0, top + lineHeight(), width(), lineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(words.mid(fits).trimmed(), Qt::ElideRight, width()));
  }

 private:
  int lineHeight() const { return fontMetrics().height(); }
};

std::string numbered(const L10n::Strings& strings, std::int64_t number) {
  return strings.fill(L10n::speakerFormat, {A::text("number", strings.number(number))});
}

// The length is worded for the locale of the strings, not that of the system.
std::string statsOf(const L10n::Strings& strings, std::int64_t turns, double seconds) {
  return L10n::stats(strings, turns, DisplayFormats::shortLength(seconds, strings.locale()));
}

// The speaker's numbered names joined as a list: "Speaker 2 and Speaker 3".
std::string joinedNumbers(const L10n::Strings& strings, const std::vector<std::int64_t>& numbers) {
  std::vector<std::string> names;
  for (const auto number : numbers) names.push_back(numbered(strings, number));
  return strings.list(names);
}

}  // namespace

// Collects all the pane shows in one go, or nothing when the library has no evidence for the
// voice. Callers must check for that before building a pane.
std::optional<SpeakerPane::Facts> SpeakerPane::read(LibraryModel& library, const base::UUID& voiceID) {
  auto evidence = library.naming().evidence(voiceID);
  if (!evidence) return std::nullopt;
  Facts facts;
  facts.voiceID = voiceID;
  facts.evidence = std::move(*evidence);
  // One pass finds two unrelated things: the user's name, from the first user line that yields
  // one, and the voices of the line this voice belongs to. Each is left alone once it is filled.
  for (const auto& line : library.naming().speakerLines()) {
    if (line.isUser && facts.userName.empty()) facts.userName = library.naming().speakerWords(line.label);
    if (facts.voices.empty() && std::ranges::count(line.voiceIDs, voiceID))
      facts.voices = library.naming().voiceLines(line);
  }
  // These marks are asked for without a voice, so they are the same whichever speaker the pane is
  // for.
  facts.unlanded = library.naming().unlandedMoments();
  // The index is kept with each turn because the click later jumps by it, not by the place in this
  // list.
  for (const auto& [index, turn] : library.naming().turnLines(voiceID))
    facts.turns.push_back({index, turn.start, library.naming().speakerWords(turn.speaker), turn.text});
  // playingMoment counts only while the player says it is playing a moment; otherwise no row is
  // marked as playing.
  if (library.app().player().playsMoment()) facts.playing = library.naming().playingMoment.get();
  return facts;
}

SpeakerPane::SpeakerPane(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
                         Facts facts, QWidget* parent)
    : QWidget(parent),
      library_(std::move(library)),
      strings_(strings),
      appearance_(appearance),
      facts_(std::move(facts)) {
  setObjectName("library.pane");
  // title() reads facts_ and strings_, so it can be called only now that the initialisers have
  // run.
  setAccessibleName(title());
  auto* column = columnOn(this, 6, {14, 10, 14, 10});
  const auto& evidence = facts_.evidence;
  column->addWidget(
      paneWords(qText(strings_.fill(L10n::evidenceSubtitleFormat,
                                    {A::text("heard", joinedNumbers(strings_, evidence.numbers)),
                                     A::text("length", statsOf(strings_, evidence.turns, evidence.seconds))})),
                Typography::subheadline(), Palette::librarySecondaryText, appearance_, this, "library.pane.subtitle"));
  addProposal(*column);
  // Moments, unlanded marks and voices are left out when empty, so no heading stands over nothing.
  // The proposal, the set-aside part and the turns heading are there in every case.
  if (!evidence.moments.empty()) addMoments(*column);
  if (!facts_.unlanded.empty()) addUnlanded(*column);
  if (!facts_.voices.empty()) addVoices(*column);
  addSetAside(*column);
  addTurns(*column);
}

// Being set aside outranks a name, and a name outranks a number. An unnamed speaker with numbers 2
// and 3 is called by 2, the first; with no numbers at all it falls back to 0. addTurns() puts the
// same title in its heading.
QString SpeakerPane::title() const {
  const auto& evidence = facts_.evidence;
  if (evidence.isNotParticipant) return qText(strings_.words(L10n::notParticipant));
  if (evidence.name) return qText(*evidence.name);
  return qText(numbered(strings_, evidence.numbers.empty() ? 0 : evidence.numbers.front()));
}

// Gives null for a voice that has no row here. The rows belong to their parent widget, so the
// pointer is good only while the pane lives.
VoiceLineRow* SpeakerPane::voiceRow(const base::UUID& voiceID) const {
  const auto row = voiceRows_.find(voiceID);
  return row == voiceRows_.end() ? nullptr : row->second;
}

// Ends in one of three ways: the name a mark proposed, a choice between several, or a sentence
// that there is no proposal. The first two return early, so the last line is reached only without
// either.
void SpeakerPane::addProposal(QVBoxLayout& column) {
  const auto& evidence = facts_.evidence;
  // Handlers lock this for the length of one call, so a connection does not keep the model alive
  // and a click after it has gone does nothing.
  std::weak_ptr<LibraryModel> weak = library_;
  const auto voice = facts_.voiceID;
  if (const auto* said = std::get_if<SpeakerEvidence::Proposal::Said>(&evidence.proposal.value)) {
    std::vector<std::string> times;
    for (const auto time : said->times) times.push_back(ElapsedClock::panel(time));
    column.addWidget(paneWords(qText(L10n::proposalMark(strings_, said->name, times)), Typography::callout(),
                               Palette::label, appearance_, this, "library.pane.proposal"));
    // The sentence stays for a speaker already named or set aside, but the button to keep the name
    // is offered only while neither holds.
    if (evidence.name || evidence.isNotParticipant) return;
    auto* keep = new QPushButton(qText(strings_.words(L10n::keepThisName)), this);
    keep->setObjectName("library.pane.nameThisSpeaker");
    connect(keep, &QPushButton::clicked, this, [weak, voice] {
      if (auto model = weak.lock()) model->namingField().keepSuggestion(voice);
    });
    column.addWidget(keep, 0, Qt::AlignLeft);
    return;
  }
  if (const auto* conflict = std::get_if<SpeakerEvidence::Proposal::Conflict>(&evidence.proposal.value)) {
    auto* box = new QFrame(this);
    box->setObjectName("library.pane.conflict");
    QColor ground = qColour(Palette::warningText, appearance_);
    ground.setAlphaF(0.08);
    // The dots in the object name are escaped, because a style sheet would read them as class
    // selectors. Naming the box keeps the ground off its children. The colour is written with its
    // alpha first, so 0.08 comes out as #14 before the red, green and blue.
    box->setStyleSheet(QString("#library\\.pane\\.conflict { background: %1; border-radius: 7px; }")
                           .arg(ground.name(QColor::HexArgb)));
    auto* inner = columnOn(box, 8, {10, 10, 10, 10});
    inner->addWidget(paneWords(qText(strings_.words(L10n::conflictQuestion)),
                               Typography::weighted(Typography::callout(), QFont::Medium), Palette::warningText,
                               appearance_, box));
    for (const auto& person : conflict->people) {
      // The argument called count carries a clock time here, that of the person's latest mark. The
      // spoken name below leaves the time out.
      auto* choice = new ChoiceButton(
          qText(strings_.fill(
              L10n::conflictChoiceFormat,
              {A::text("name", person.name), A::text("count", ElapsedClock::panel(person.latestTime()))})),
          box);
      choice->setObjectName(qText("library.pane.conflict." + person.name));
      choice->setAccessibleName(qText(strings_.fill(L10n::conflictChoiceSpokenFormat, {A::text("name", person.name)})));
      // Naming the whole speaker with one attendee's name joins it to any speaker already of that name.
      connect(choice, &QPushButton::clicked, this, [weak, voice, name = person.name] {
        if (auto model = weak.lock())
          model->naming().nameSpeaker(voice, name, NamingMethod::proposal, std::nullopt, true);
      });
      inner->addWidget(choice, 0, Qt::AlignLeft);
    }
    column.addWidget(box);
    return;
  }
  column.addWidget(paneWords(qText(strings_.words(L10n::proposalNone)), Typography::callout(),
                             Palette::librarySecondaryText, appearance_, this, "library.pane.proposal"));
}

namespace {

// Makes the four handlers of a moment row, for addMoments() and addUnlanded() alike. Both
// arguments are references, so the handlers copy them and can outlive the call.
MomentRow::Acts momentActs(const std::weak_ptr<LibraryModel>& weak, const base::UUID& markID) {
  return {.play =
              [weak, markID] {
                if (auto model = weak.lock()) model->naming().playMoment(markID);
              },
          .targets =
              [weak, markID] {
                auto model = weak.lock();
                // With the model gone there is nobody to move the moment to, and the row gets an
                // empty list.
                return model ? model->naming().moveTargets(markID) : std::vector<RecordingDetails::Attendee>{};
              },
          .move =
              [weak, markID](const base::UUID& attendeeID) {
                if (auto model = weak.lock()) model->naming().moveMoment(markID, attendeeID);
              },
          .remove =
              [weak, markID] {
                if (auto model = weak.lock()) model->naming().removeMoment(markID);
              }};
}

}  // namespace

void SpeakerPane::addMoments(QVBoxLayout& column) {
  const auto& moments = facts_.evidence.moments;
  auto [block, rows] = columnWidget(8, {}, this);
  block->setObjectName("library.pane.moments");
  const QString heading =
      qText(strings_.fill(L10n::marksHeaderFormat, {A::count("count", std::int64_t(moments.size()))}));
  block->setAccessibleName(heading);
  rows->addWidget(paneWords(heading, Typography::weighted(Typography::callout(), QFont::Medium), Palette::label,
                            appearance_, block));
  // The fourth value is true for the moments in the evidence, while addUnlanded() passes false for
  // its marks.
  for (const auto& moment : moments)
    rows->addWidget(new MomentRow({moment.id, moment.time, moment.name, true, facts_.playing == moment.id},
                                  momentActs(library_, moment.id), strings_, appearance_, block));
  column.addWidget(block);
}

void SpeakerPane::addUnlanded(QVBoxLayout& column) {
  auto [block, rows] = columnWidget(8, {}, this);
  std::vector<std::string> times;
  // The sentence takes the time of every mark, including those that get no row: three marks, one
  // without an identifier, give three times and two rows.
  for (const auto& mark : facts_.unlanded) times.push_back(ElapsedClock::panel(mark.time));
  rows->addWidget(paneWords(qText(L10n::unlanded(strings_, times)), Typography::callout(),
                            Palette::librarySecondaryText, appearance_, block, "library.pane.unlanded"));
  // A mark without an identifier is in the sentence only: there is nothing to play or remove.
  for (const auto& mark : facts_.unlanded)
    if (mark.markID)
      rows->addWidget(new MomentRow({*mark.markID, mark.time, mark.name, false, facts_.playing == mark.markID},
                                    momentActs(library_, *mark.markID), strings_, appearance_, block));
  column.addWidget(block);
}

void SpeakerPane::addVoices(QVBoxLayout& column) {
  auto [block, rows] = columnWidget(8, {}, this);
  block->setObjectName("library.pane.voices");
  const QString heading =
      qText(strings_.fill(L10n::paneVoicesHeadingFormat, {A::count("count", std::int64_t(facts_.voices.size()))}));
  block->setAccessibleName(heading);
  rows->addWidget(paneWords(heading, Typography::weighted(Typography::callout(), QFont::Medium), Palette::label,
                            appearance_, block));
  std::weak_ptr<LibraryModel> weak = library_;
  const QString hint = qText(strings_.words(L10n::paneVoiceHint));
  for (const auto& voice : facts_.voices) {
    // The user's own voice is worded as you, with the name read() found, which may be empty; other
    // voices go by number.
    const std::string who = voice.isUser ? L10n::you(strings_, facts_.userName) : numbered(strings_, voice.number);
    const QString words =
        qText(strings_.fill(L10n::evidenceSubtitleFormat,
                            {A::text("heard", who), A::text("length", statsOf(strings_, voice.turns, voice.seconds))}));
    auto* row = new VoiceLineRow(voice, words, hint, appearance_, block);
    row->open = [weak, id = voice.id] {
      if (auto model = weak.lock()) model->namingField().beginNaming(id, {}, true, true);
    };
    // Leaving clears the hover only if it is still this voice's. When the pointer moves to a
    // neighbouring row and that row's entry is told first, the late leave finds the other voice
    // there and leaves it alone.
    connect(row, &VoiceLineRow::hovered, this, [weak, id = voice.id](bool in) {
      auto model = weak.lock();
      if (!model) return;
      if (in)
        model->naming().hoverVoice(id);
      else if (model->naming().hoveredVoice.get() == id)
        model->naming().hoverVoice(std::nullopt);
    });
    // Kept by voice so that voiceRow() can find the row without a search through the widgets.
    voiceRows_[voice.id] = row;
    rows->addWidget(row);
  }
  column.addWidget(block);
}

// A speaker already set aside gets a sentence and no link, so this pane offers no second setting
// aside.
void SpeakerPane::addSetAside(QVBoxLayout& column) {
  if (facts_.evidence.isNotParticipant) {
    column.addWidget(paneWords(qText(strings_.words(L10n::paneSetAsideSentence)), Typography::subheadline(),
                               Palette::librarySecondaryText, appearance_, this, "library.pane.setAside"));
    return;
  }
  auto* aside = new LinkButton(qText(strings_.words(L10n::notParticipant)), Typography::callout(), appearance_, this);
  aside->setObjectName("library.pane.notParticipant");
  std::weak_ptr<LibraryModel> weak = library_;
  connect(aside, &QPushButton::clicked, this, [weak, voice = facts_.voiceID] {
    if (auto model = weak.lock()) model->naming().setNotParticipant(voice, true);
  });
  column.addWidget(aside, 0, Qt::AlignLeft);
  column.addWidget(paneWords(qText(strings_.words(L10n::notParticipantDetail)), Typography::subheadline(),
                             Palette::librarySecondaryText, appearance_, this, "library.pane.notParticipant.detail"));
}

void SpeakerPane::addTurns(QVBoxLayout& column) {
  // The number of turns is worded first, then placed in the heading beside the title, so each
  // language can order and inflect the two on its own.
  const QString heading = qText(strings_.fill(
      L10n::speakersTurnsHeadingFormat,
      {A::text("name", title().toStdString()),
       A::text("turns", strings_.fill(L10n::turnsFormat, {A::count("count", std::int64_t(facts_.turns.size()))}))}));
  auto* headingLabel = paneWords(heading, Typography::weighted(Typography::subheadline(), QFont::DemiBold),
                                 Palette::librarySecondaryText, appearance_, this);
  headingLabel->setContentsMargins(0, 12, 0, 0);
  column.addWidget(headingLabel);
  // With no turns the heading still stands, with a count of 0, and no empty scroll area follows
  // it.
  if (facts_.turns.empty()) return;
  auto* scroll = verticalScroll(this);
  scroll->setObjectName("library.speakers.turns");
  scroll->setAccessibleName(heading);
  // Neither the viewport nor the list fills its ground, so the canvas drawn in paintEvent() shows
  // through.
  scroll->viewport()->setAutoFillBackground(false);
  auto [list, rows] = columnWidget(2, {}, scroll);
  list->setAutoFillBackground(false);
  std::weak_ptr<LibraryModel> weak = library_;
  const QFont timeFont = Typography::subheadline();
  const QFont textFont = Typography::callout();
  int height = 0;
  for (const auto& turn : facts_.turns) {
    const std::string time = ElapsedClock::panel(turn.start);
    auto* row = new QPushButton(list);
    row->setObjectName(QString("library.speakers.turn.%1").arg(turn.index));
    row->setFlat(true);
    row->setAccessibleName(qText(L10n::libraryTurnSpoken(strings_, time, turn.speaker, turn.text)));
    auto* line = rowOn(row, 8);
    auto* at = paneWords(qText(time), timeFont, Palette::librarySecondaryText, appearance_, row);
    at->setWordWrap(false);
    // One fixed width for the times lets the words of every row begin at the same place.
    at->setFixedWidth(58);
    auto* text = new TurnWords(qText(turn.text), row);
    text->setObjectName("library.speakers.turnWords");
    // Plain text makes the width QLabel works out for the hint match the characters that TurnWords
    // draws.
    text->setTextFormat(Qt::PlainText);
    text->setFont(textFont);
    setWordsColour(text, qColour(Palette::label, appearance_));
    text->setToolTip(qText(turn.text).toHtmlEscaped());
    // Both labels let the mouse through, so the whole row acts as one button.
    at->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(at);
    line->addWidget(text, 1);
    // The button does not count the layout on it in its own size, so the room for two lines is set
    // by hand: at a line height of 16 that is 16 * 2 + 4 = 36.
    row->setMinimumHeight(QFontMetrics(textFont).height() * TurnWords::mostLines + 4);
    connect(row, &QPushButton::clicked, this, [weak, index = turn.index] {
      if (auto model = weak.lock()) model->naming().jumpToTurn(index);
    });
    rows->addWidget(row);
    // The 2 is the spacing given to columnWidget() above, and the two must change together or the
    // total no longer fits the rows.
    height += row->minimumHeight() + 2;
  }
  scroll->setWidget(list);
  // A short list takes just its own height and a long one scrolls within 180. With rows of 36 and
  // 2 between, four need 152 and fit, while five need 190 and are held to 180.
  scroll->setFixedHeight(std::min(height, 180));
  column.addWidget(scroll);
}

// The ground comes first, as the hairlines along the top and bottom edges are drawn over it.
void SpeakerPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), qColour(Palette::libraryCanvas, appearance_));
  const QColor hairline = qColour(Palette::libraryHairline, appearance_);
  painter.fillRect(QRect(0, 0, width(), 1), hairline);
  painter.fillRect(QRect(0, height() - 1, width(), 1), hairline);
}

// Accepting the press ends it here. A plain widget would ignore it, and it would go on to the
// widgets around the pane as if they had been pressed.
void SpeakerPane::mousePressEvent(QMouseEvent* event) { event->accept(); }

}  // namespace tallowmere::app
