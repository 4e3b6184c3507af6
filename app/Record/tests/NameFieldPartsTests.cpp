/*
 * Checks the parts of the name field apart from the library model. Hand-built suggestions go
 * through suggestionRows(), and the rows that come out are compared as short strings or given to a
 * NameSuggestionList whose pixels are sampled. SpeakerNameField is driven with key clicks and
 * direct calls; its callbacks append to one string, so the order in which they run is checked
 * along with the fact that they ran.
 */
#include <QApplication>
#include <QTest>

#include "app/Record/Naming/NameSuggestionList.hpp"
#include "app/Record/Naming/SpeakerNameField.hpp"
#include "app/Record/Naming/SuggestionRows.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {
namespace {

class NameFieldParts : public WidgetTest {};

NameSuggestion named(const char* name, NameSuggestion::Note note,
                     NameSuggestion::Group group = NameSuggestion::Group::thisRecord) {
  return NameSuggestion{name, std::move(note), group, std::nullopt};
}

using Note = NameSuggestion::Note;
using Kind = SuggestionRow::Kind;

// The switches default to off, so a case names only what it is about. The highlight is an index
// into the names alone: headings and dividers do not count.
SuggestionRowsInput input(const Suggestions::Result& suggestions, std::optional<std::int64_t> highlight,
                          bool offersNotParticipant = false, bool invitesTyping = false, bool switchedOff = false) {
  SuggestionRowsInput made;
  made.suggestions = suggestions;
  made.highlight = highlight;
  made.offersNotParticipant = offersNotParticipant;
  made.invitesTyping = invitesTyping;
  made.namesSwitchedOff = switchedOff;
  return made;
}

// The rows as "kind:words[*]", a star on the highlighted one.
std::vector<std::string> shape(const std::vector<SuggestionRow>& rows) {
  std::vector<std::string> shown;
  for (const auto& row : rows) {
    // Any kind not listed here comes out as "aside"; in these tests that is the not-a-participant
    // row.
    const char* kind = row.kind == Kind::heading   ? "heading"
                       : row.kind == Kind::line    ? "line"
                       : row.kind == Kind::divider ? "divider"
                       : row.kind == Kind::name    ? "name"
                                                   : "aside";
    shown.push_back(std::string(kind) + (row.kind == Kind::divider ? "" : ":" + row.words) +
                    (row.highlighted ? "*" : ""));
  }
  return shown;
}

TEST_F(NameFieldParts, TheCardsRowsFollowTheGroupsAndTheHighlightCountsThroughTheFlattenedList) {
  Suggestions::Result both;
  both.thisRecord = {named("Ada", Note{Note::Attendee{}}), named("Sam", Note{Note::You{}})};
  both.library = {named("Grace Hopper", Note{Note::LastIn{"Weekly"}}, NameSuggestion::Group::library)};
  both.newPerson = named("Gr", Note{Note::NewPerson{}});
  Suggestions::Result alone;
  alone.newPerson = named("Zed", Note{Note::NewPerson{}});
  struct Case {
    const char* name;
    SuggestionRowsInput input;
    std::vector<std::string> rows;
  };
  // With both groups filled the indices run Ada 0, Sam 1, Grace Hopper 2, the new person Gr 3, and
  // 4 for the not-a-participant row. So a highlight of 2 stars Grace Hopper, although her row is
  // fifth among the rows, and 4 stars the row after the second divider.
  const Case cases[] = {
      {"no highlight while the model shows none",
       input(both, std::nullopt, true),
       {"heading:In this record", "name:Ada", "name:Sam", "heading:In your library", "name:Grace Hopper", "divider",
        "name:Gr", "divider", "aside:Not a Participant"}},
      {"a library entry counts after this record's",
       input(both, 2),
       {"heading:In this record", "name:Ada", "name:Sam", "heading:In your library", "name:Grace Hopper*", "divider",
        "name:Gr"}},
      {"the index after the last entry is the not-a-participant row",
       input(both, 4, true),
       {"heading:In this record", "name:Ada", "name:Sam", "heading:In your library", "name:Grace Hopper", "divider",
        "name:Gr", "divider", "aside:Not a Participant*"}},
      {"a new person alone has no divider above it", input(alone, 0), {"name:Zed*"}},
      {"the kill switch comes first, the invitation to type after the names",
       input(alone, std::nullopt, false, true, true),
       {"heading:Suggested names are paused.", "line:Name suggestions are paused.", "name:Zed",
        "line:Type to find a person"}},
  };
  for (const auto& c : cases) EXPECT_EQ(shape(suggestionRows(english(), c.input)), c.rows) << c.name;
}

TEST_F(NameFieldParts, TheCardRepaintsInTheAppearanceItIsGiven) {
  Suggestions::Result alone;
  alone.newPerson = named("Zed", Note{Note::NewPerson{}});
  NameSuggestionList card(Appearance{false, false});
  card.showRows(suggestionRows(english(), input(alone, std::nullopt, true)));
  // Nothing lays the card out here, since it has no parent and is never shown, so the test sizes
  // it by hand once it has its rows.
  card.resize(NameSuggestionList::cardWidth, card.naturalHeight());
  // A point of the card's ground, right of every row's words.
  const QPoint ground(NameSuggestionList::cardWidth - 12, card.naturalHeight() / 2);
  // Both samples come from the same point with the same rows, so only the appearance can make them
  // differ. Comparing lightness leaves the exact colours free to change.
  const QColor light = card.grab().toImage().pixelColor(ground);
  card.setAppearance(Appearance{true, false});
  const QColor dark = card.grab().toImage().pixelColor(ground);
  EXPECT_LT(dark.lightness(), light.lightness()) << "the card's ground follows a switch to dark";
}

TEST_F(NameFieldParts, ANamesNoteSaysWhyItIsOffered) {
  struct Case {
    Note note;
    std::string words;
  };
  const Case cases[] = {
      {Note{Note::Speaker{3}}, "spoke"},  // the number is not shown
      {Note{Note::LastIn{"Budget review"}}, "Budget review"},
      {Note{Note::Attendee{}}, "attendee"},
      {Note{Note::You{}}, "you"},
      {Note{Note::Proposed{}}, "proposed by marks"},
      {Note{Note::NewPerson{}}, "New person"},
  };
  for (const auto& c : cases) {
    Suggestions::Result result;
    result.thisRecord = {named("Ada", c.note)};
    const auto rows = suggestionRows(english(), input(result, std::nullopt));
    // One name in one group gives two rows, the heading "In this record" at 0 and the name at 1,
    // whose note is read below. The assertion guards that index.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].note, c.words);
  }
}

TEST_F(NameFieldParts, TheFieldHandsEachKeyToItsAction) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::string ran;
  };
  // Each callback adds its word and a space, so "submit closed " also demands that submit runs
  // before closed, and "submit " alone that Tab does not close the field.
  const Case cases[] = {
      {"return submits and closes", Qt::Key_Return, {}, "submit closed "},
      {"enter too", Qt::Key_Enter, {}, "submit closed "},
      {"escape cancels and closes", Qt::Key_Escape, {}, "cancel closed "},
      {"down moves by one", Qt::Key_Down, {}, "move+1 "},
      {"up moves back by one", Qt::Key_Up, {}, "move-1 "},
      {"tab submits and does not close", Qt::Key_Tab, {}, "submit "},
      {"shift-tab too", Qt::Key_Backtab, Qt::ShiftModifier, "submit "},
      {"a letter edits", Qt::Key_A, {}, "change:a "},
  };
  QWidget window;
  // The window owns both fields as their parent, which is why they are made with a bare new.
  auto* field = new SpeakerNameField(&window);
  new SpeakerNameField(&window);  // somewhere for Tab to go
  std::string ran;
  field->change = [&](const std::string& text) { ran += "change:" + text + " "; };
  field->submit = [&] { ran += "submit "; };
  field->cancel = [&] { ran += "cancel "; };
  field->move = [&](int step) { ran += step > 0 ? "move+1 " : "move-1 "; };
  QObject::connect(field, &SpeakerNameField::closed, field, [&] { ran += "closed "; });
  window.show();
  for (const auto& c : cases) {
    // The text is emptied before the log, so whatever emptying it reports is not counted. Each
    // case then starts from an empty field, and the letter A gives exactly "change:a ". Focus is
    // set again each time because Tab may have moved it to the other field.
    field->setText({});
    field->setFocus();
    ran.clear();
    QTest::keyClick(field, c.key, c.modifiers);
    EXPECT_EQ(ran, c.ran) << c.name;
  }
}

TEST_F(NameFieldParts, TheFieldOpensSelectedOrAtTheEndAndKeepsThePersonsTypingAgainstItsOwnEcho) {
  SpeakerNameField field;
  field.show();
  // The second argument tells whether the text was typed: false selects all of it, true leaves no
  // selection and puts the insertion point at the end.
  field.open("Speaker 4", false);
  EXPECT_EQ(field.selectedText(), "Speaker 4") << "a prefilled name is all selected";
  field.open("Ze", true);
  EXPECT_FALSE(field.hasSelectedText());
  EXPECT_EQ(field.cursorPosition(), 2) << "typed text: the insertion point at its end";

  field.setText("Zed");
  // Position 1 is neither the start nor the end of "Zed", so an insertion point that was moved by
  // mistake shows.
  field.setCursorPosition(1);
  struct Case {
    const char* name;
    QString host;
    QString shown;
    int cursor;
  };
  // The cases run in order on one field. The first two must leave "Zed" with the insertion point
  // at 1; the third replaces it, and 8 is the length of "Zed Quux".
  const Case cases[] = {
      {"its own echo leaves the insertion point", "Zed", "Zed", 1},
      {"an empty text never clears it", "", "Zed", 1},
      {"another text replaces it, the insertion point at the end", "Zed Quux", "Zed Quux", 8},
  };
  for (const auto& c : cases) {
    field.showText(c.host);
    EXPECT_EQ(field.text(), c.shown) << c.name;
    EXPECT_EQ(field.cursorPosition(), c.cursor) << c.name;
  }
}

}  // namespace
}  // namespace tallowmere::app::testing
