/*
 * Checks that descriptions and events agree, and that the document rendered from descriptions has
 * the expected layout. The first test tries the matching rule on a made-up description. The next
 * two hold the shared events to their names, properties and table order. The last compares
 * rendered text literally, so a changed word in the renderer or in the shared descriptions it
 * quotes has to be changed here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packages/events/EventDocumentation.hpp"
#include "packages/events/EventsDocument.hpp"
#include "packages/events/SharedEvent.hpp"

namespace marlowgate {
namespace {

using Doc = EventDocumentation;

// Holds one property of each kind, so that the test below can put a wrong kind in place of a right
// one. Only the first property restricts its words.
const Doc describedSample{"sample_event",
                          "Something happened.",
                          {{"where", Doc::OneOf{{"meeting", "library"}}, "Where."},
                           {"count", Doc::Count{}, "How many."},
                           {"shown", Doc::Flag{}, "Whether."},
                           {"recordID", Doc::UUIDType{}, "Which."}}};

// The first row matches in full, and each later row changes one thing about it, so a failing row
// points at the check that broke.
TEST(EventDocumentation, DescribesOnlyTheSameNamesOrderAndKinds) {
  const auto id = base::UUID::random();
  const EventProperty where{"where", EventValue::token("library")};
  const EventProperty count{"count", EventValue::count(2)};
  const EventProperty shown{"shown", EventValue::flag(true)};
  const EventProperty record{"recordID", EventValue::uuid(id)};
  struct Case {
    const char* what;
    EventToken name;
    EventProperties properties;
    bool described;
  };
  // A match needs the exact name, the same properties in the same order, the same kinds, and a
  // listed word in the same case: "library" passes while "Library" does not.
  const std::vector<Case> cases{
      {"the same", "sample_event", {where, count, shown, record}, true},
      {"another name", "sample_events", {where, count, shown, record}, false},
      {"another order", "sample_event", {count, where, shown, record}, false},
      {"one property short", "sample_event", {where, count, shown}, false},
      {"a word not listed", "sample_event", {{"where", EventValue::token("panel")}, count, shown, record}, false},
      {"a word in other case", "sample_event", {{"where", EventValue::token("Library")}, count, shown, record}, false},
      {"a count where a flag is", "sample_event", {where, count, {"shown", EventValue::count(1)}, record}, false},
      {"a flag where a uuid is", "sample_event", {where, count, shown, {"recordID", EventValue::flag(true)}}, false},
      {"a token where a count is", "sample_event", {where, {"count", EventValue::token("two")}, shown, record}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(describedSample.describes(c.name, c.properties), c.described) << c.what;
  // Without properties on either side the name alone decides; the descriptive sentence plays no
  // part.
  EXPECT_TRUE((Doc{"bare", "Other words.", {}}).describes("bare", {}));
}

TEST(SharedEvent, NamesAndPropertiesFollowTheCase) {
  struct Case {
    SharedEvent event;
    const char* name;
    EventProperties properties;
  };
  // Covers all nine cases, with ExportCompleted twice: an absent flag gives one property, while a
  // flag of false gives two. The import row has a zero count to show that zero is still written.
  const std::vector<Case> cases{
      {{SharedEvent::AccountCreated{"email"}}, "account_created", {{"method", EventValue::token("email")}}},
      {{SharedEvent::ExportCompleted{"pdf", std::nullopt}}, "export_completed", {{"format", EventValue::token("pdf")}}},
      {{SharedEvent::ExportCompleted{"markdown", false}},
       "export_completed",
       {{"format", EventValue::token("markdown")}, {"with_recording", EventValue::flag(false)}}},
      {{SharedEvent::ImportCompleted{"files", 0, 4}},
       "import_completed",
       {{"source", EventValue::token("files")}, {"imported", EventValue::count(0)}, {"skipped", EventValue::count(4)}}},
      {{SharedEvent::IntroductionOutcome{"declined"}},
       "introduction_outcome",
       {{"outcome", EventValue::token("declined")}}},
      {{SharedEvent::OnboardingCompleted{}}, "onboarding_completed", {}},
      {{SharedEvent::ImportStarted{}}, "import_started", {}},
      {{SharedEvent::IntroductionOffered{}}, "introduction_offered", {}},
      {{SharedEvent::IntroductionRequested{}}, "introduction_requested", {}},
      {{SharedEvent::IntroductionSent{}}, "introduction_sent", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.event.name().text(), c.name);
    EXPECT_EQ(c.event.properties(), c.properties) << c.name;
  }
}

TEST(SharedEvent, EveryCaseIsDescribedInOrder) {
  std::vector<std::string> names;
  for (const auto& doc : SharedEvent::documentation()) names.push_back(doc.name);
  // The names are written out here instead of being taken from name(), so that a row moved or
  // renamed in the table is noticed. The order is that of the variant's alternatives.
  EXPECT_EQ(names, (std::vector<std::string>{"account_created", "onboarding_completed", "export_completed",
                                             "import_started", "import_completed", "introduction_offered",
                                             "introduction_requested", "introduction_sent", "introduction_outcome"}));
  // Every case's own description describes it, the optional flag included.
  const SharedEvent withFlag{SharedEvent::ExportCompleted{"pdf", true}};
  // With no flag, properties() yields the format alone, one property fewer than the description
  // lists.
  const SharedEvent withoutFlag{SharedEvent::ExportCompleted{"pdf", std::nullopt}};
  // Index 2 is export_completed by the order just checked. The table is const and shared, so the
  // words are added to a copy.
  const Doc exportDoc = SharedEvent::documentation()[2];
  // The shared words are each application's own, so a token only matches once words are listed.
  Doc withWords = exportDoc;
  // Property 0 is the format. std::get throws if its type is no longer a OneOf, which fails the
  // test instead of skipping the check.
  std::get<Doc::OneOf>(withWords.properties[0].type).words = {"pdf"};
  EXPECT_TRUE(withWords.describes(withFlag));
  // The description lists two properties and this event has one, so they do not match: a listed
  // property has to be present, even one that the event may leave out.
  EXPECT_FALSE(withWords.describes(withoutFlag));
  // The untouched description has an empty word list, and an empty list accepts no token, so "pdf"
  // fails although the flag fits.
  EXPECT_FALSE(exportDoc.describes(withFlag));
}

// The renderer's layout, on a fixture small enough to read whole.
TEST(EventsDocument, RendersTheEnvelopeTheEventsTheSectionsAndTheSharedEvents) {
  // The bar in "How | split." must come out unchanged, which holds the renderer to copying texts
  // as they are. The second event has no properties and so gets a sentence instead of a table.
  const std::vector<Doc> appEvents{
      {"thing_done",
       "A thing was done.",
       {{"how", Doc::OneOf{{"mac", "web"}}, "How | split."}, {"shown", Doc::Flag{}, "Whether."}}},
      {"bare_event", "Nothing more.", {}}};
  // The second section has no events, so only its heading and introduction are expected.
  const std::vector<EventsDocument::Section> sections{
      {"Elsewhere", "Sent from elsewhere.", {{"other_event", "Other.", {{"id", Doc::UUIDType{}, "Which."}}}}},
      {"Empty", "Nothing here.", {}}};
  const std::string text = EventsDocument::render("Title", "First.\n\nSecond.", "The app's events", appEvents, "Shared",
                                                  "Everyone's.", {{"name", "The name."}}, sections);
  // Spells out the text from the title to the second shared event, which keeps the literal short.
  // The end of the document is checked separately below.
  std::string expected =
      "# Title\n\nFirst.\n\nSecond.\n\n"
      "## The envelope\n\nEvery event carries these beside its own properties.\n\n"
      "| Field | Meaning |\n|---|---|\n| `name` | The name. |\n\n"
      "## The app's events\n\n"
      "### `thing_done`\n\nA thing was done.\n\n"
      "| Property | Type | Meaning |\n|---|---|---|\n"
      "| `how` | one of `mac`, `web` | How | split. |\n"
      "| `shown` | yes or no | Whether. |\n\n"
      "### `bare_event`\n\nNothing more.\n\nNo properties.\n\n"
      "## Elsewhere\n\nSent from elsewhere.\n\n"
      "### `other_event`\n\nOther.\n\n| Property | Type | Meaning |\n|---|---|---|\n"
      "| `id` | an id the app made | Which. |\n\n"
      "## Empty\n\nNothing here.\n\n"
      "## Shared\n\nEveryone's.\n\n"
      "### `account_created`\n\nAn account was created.\n\n| Property | Type | Meaning |\n|---|---|---|\n"
      "| `method` | one of the app's own words | How: the app's own list of sign-in methods. |\n\n"
      "### `onboarding_completed`\n\nThe first-run steps were finished.\n\nNo properties.\n\n";
  // The text must be strictly longer, because more shared events follow the part spelled out
  // above.
  ASSERT_GT(text.size(), expected.size());
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  // The last table ends with a single line feed, whereas the earlier blocks are each followed by
  // an empty line.
  EXPECT_TRUE(
      text.ends_with("### `introduction_outcome`\n\nWhat came of it.\n\n"
                     "| Property | Type | Meaning |\n|---|---|---|\n"
                     "| `outcome` | one of the app's own words | The outcome. |\n"));
  // With no envelope and no events, the headings still stand.
  const std::string bare = EventsDocument::render("T", "I", "Own", {}, "Shared", "S", {}, {});
  // An empty envelope keeps the two header lines of its table, and the application's heading is
  // followed directly by the shared one.
  EXPECT_TRUE(
      bare.starts_with("# T\n\nI\n\n## The envelope\n\nEvery event carries these beside its own properties."
                       "\n\n| Field | Meaning |\n|---|---|\n\n## Own\n\n## Shared\n\nS\n\n### `account_created`"));
}

}  // namespace
}  // namespace marlowgate
