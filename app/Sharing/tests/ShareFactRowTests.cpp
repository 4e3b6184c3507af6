/*
 * Checks the row that shows one sharing fact, in two steps: first the sentence that state() builds
 * from a fact and its moment, then the built row with its labels and the one link it may offer.
 * Both tests run tables of cases over the same pinned locale, zone and moment, so the expected
 * texts are exact on any machine. Clicks are counted through the callbacks handed to the row.
 */
#include <QLabel>
#include <QPushButton>

#include "app/Sharing/ShareFactRow.hpp"
#include "app/Sharing/tests/SharingViewParts.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {
namespace {

using How = RecordingDetails::Received::How;

class ShareFactRowTest : public WidgetTest {
 protected:
  // Pinned: a locale with a 12-hour clock, and a zone west of the offsets the moments carry.
  const ShareDates dates{QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone("America/New_York")};
  // 00:30 UTC on Dec 18, stored with a +01:00 offset: Dec 17 in New York.
  const marlowgate::Timestamp afterMidnight{*marlowgate::Timestamp::fromText("2026-12-18T01:30:00.000+01:00")};
  const base::UUID share = base::UUID::random();
};

TEST_F(ShareFactRowTest, EachFactSaysWhatHappenedAndWhenOnTheLocalDay) {
  struct Case {
    const char* name;
    ShareFact fact;
    std::string state;
  };
  // The moment is 00:30 UTC, and New York is five hours behind in December, hence Dec 17, 7:30 PM.
  // The last flag of LinkWaiting outweighs the time: while it is true the text is "Waiting to
  // send", although a moment is given. An unknown time leaves its place empty, so those texts end
  // in a space.
  const Case cases[] = {
      {"a link still waiting to be sent has no time",
       {ShareFact::LinkWaiting{share, "Ines", afterMidnight, std::nullopt, true}},
       "Waiting to send"},
      {"a sent link without a known route",
       {ShareFact::LinkWaiting{share, "Ines", afterMidnight, std::nullopt, false}},
       "Link made Dec 17, 7:30 PM"},
      {"a link sent by mail names the route after the time",
       {ShareFact::LinkWaiting{share, "Ines", afterMidnight, ShareSentVia::mail, false}},
       "Link sent Dec 17, 7:30 PM by email"},
      {"an opened link", {ShareFact::Opened{"Ines", afterMidnight}}, "Opened Dec 17, 7:30 PM"},
      {"an opened link at an unknown time", {ShareFact::Opened{"Ines", std::nullopt}}, "Opened "},
      {"an every-meeting share at an unknown time",
       {ShareFact::Ongoing{share, "Ines", std::nullopt}},
       "Shared every meeting since "},
      {"received through every-meeting sharing",
       {ShareFact::Received{"Ines", afterMidnight, How::ongoing}},
       "Received by every-meeting sharing Dec 17, 7:30 PM"},
      {"received by link", {ShareFact::Received{"Ines", afterMidnight, How::link}}, "Received by link Dec 17, 7:30 PM"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShareFactRow::state(english(), dates, c.fact), c.state) << c.name;
}

TEST_F(ShareFactRowTest, AFactOffersOnlyTheActThatFitsIt) {
  // stopWith is the partner's name for the stop link and is separate from the name in the fact:
  // the label reads "Ines" while the link reads "Stop sharing with Ines Moreau". Without it no
  // stop link is expected.
  struct Case {
    const char* name;
    ShareFact fact;
    std::optional<std::string> stopWith;
    QString label;
    bool withdraw;
    std::optional<QString> stop;
  };
  const Case cases[] = {
      {"a waiting link can be withdrawn",
       {ShareFact::LinkWaiting{share, "Ines", afterMidnight, std::nullopt, true}},
       std::nullopt,
       "Shared with",
       true,
       std::nullopt},
      {"an opened link cannot",
       {ShareFact::Opened{"Ines", afterMidnight}},
       std::nullopt,
       "Shared with",
       false,
       std::nullopt},
      {"an every-meeting share can be stopped",
       {ShareFact::Ongoing{share, "Ines", afterMidnight}},
       "Ines Moreau",
       "Shared with",
       false,
       "Stop sharing with Ines Moreau"},
      {"received through every meeting from a known partner",
       {ShareFact::Received{"Ines", afterMidnight, How::ongoing}},
       "Ines Moreau",
       "From",
       false,
       "Stop sharing with Ines Moreau"},
      {"received by link offers nothing",
       {ShareFact::Received{"Ines", afterMidnight, How::link}},
       std::nullopt,
       "From",
       false,
       std::nullopt},
  };
  for (const auto& c : cases) {
    // New for each case, so a click counted in one cannot satisfy another. They are declared
    // before the row because its callbacks refer to them and must not outlive them.
    std::vector<base::UUID> withdrawn;
    int stops = 0;
    ShareFactRow row(c.fact, c.stopWith, english(), dates, Appearance{},
                     {.withdraw = [&](const base::UUID& id) { withdrawn.push_back(id); }, .stop = [&] { ++stops; }});
    QStringList labels;
    for (const auto* label : row.findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(c.label)) << c.name;
    EXPECT_TRUE(labels.contains("Ines")) << c.name << ": the name as the library knows it";
    EXPECT_EQ(partsOf(row).withdrawLink() != nullptr, c.withdraw) << c.name;
    // Fatal, because the text check below reads c.stop, which has a value only if this equality
    // holds.
    ASSERT_EQ(partsOf(row).stopLink() != nullptr, c.stop.has_value()) << c.name;
    EXPECT_FALSE(partsOf(row).withdrawLink() && partsOf(row).stopLink()) << c.name << ": never both links";
    if (partsOf(row).withdrawLink()) {
      // The row must hand back the id of the share in its fact, not just report a click.
      partsOf(row).withdrawLink()->click();
      EXPECT_EQ(withdrawn, std::vector<base::UUID>{share}) << c.name;
    }
    if (partsOf(row).stopLink()) {
      EXPECT_EQ(partsOf(row).stopLink()->text(), *c.stop) << c.name;
      partsOf(row).stopLink()->click();
      EXPECT_EQ(stops, 1) << c.name;
    }
  }
  // This row is built only for the picture and never clicked, so its callbacks stay empty. Its
  // width is set to 280 and its height is the one it asks for.
  ShareFactRow shown({ShareFact::LinkWaiting{share, "Ines Moreau", afterMidnight, ShareSentVia::mail, false}},
                     std::nullopt, english(), dates, Appearance{}, {});
  shown.resize(280, shown.sizeHint().height());
  writeScreenshot(shown.grab().toImage(), "facts-pane-share-fact-row");
}

}  // namespace
}  // namespace tallowmere::app::testing
