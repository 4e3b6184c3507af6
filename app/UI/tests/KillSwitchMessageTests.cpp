/*
 * Checks the words, links and alignment of KillSwitchMessage, and the lines and ground colour of
 * the KillSwitchCard that holds one. Every view is given open_, which notes the address in opened_
 * instead of opening anything, and partsOf reaches the closing line that the view's public face
 * does not offer.
 */
#include <string>
#include <vector>

#include "app/UI/KillSwitchMessage.hpp"
#include "app/UI/tests/UIParts.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app {
namespace {

class KillSwitchMessageTest : public testing::WidgetTest {
 protected:
  std::vector<std::string> opened_;
  // Captures the fixture, which outlives the views because each is a local of a test body.
  KillSwitchMessage::OpenAddress open_ = [this](const std::string& address) { opened_.push_back(address); };
};

TEST_F(KillSwitchMessageTest, TheServicesMessageIsPlainTextAndItsLinkOpensHttpsOnly) {
  // Both the words and the link carry characters that mean something in HTML, to show how each is
  // escaped.
  KillSwitch killSwitch{TallowmereFeature::screenshotReading, "<b>Down</b> & <a href=\"file:///x\">here</a>",
                        "https://status.example.com/a?b=1&c=2"};
  KillSwitchMessage notice(english(),
                           {L10n::killSwitchScreenshot, killSwitch, L10n::killSwitchWordsLast, false, std::nullopt}, {},
                           nullptr, open_);
  EXPECT_EQ(notice.headline().text(), "Reading names from screenshots is paused.");
  // The label shows rich text, so the service's own tags must arrive as escaped characters; the
  // only real anchor is the one added for the link, whose & becomes &amp; inside the attribute.
  EXPECT_EQ(notice.message().text(),
            "&lt;b&gt;Down&lt;/b&gt; &amp; &lt;a href=&quot;file:///x&quot;&gt;here&lt;/a&gt; "
            "<a href=\"https://status.example.com/a?b=1&amp;c=2\" style=\"text-decoration: underline\">Read more</a>");
  ASSERT_NE(partsOf(notice).closingLine(), nullptr);
  EXPECT_EQ(partsOf(notice).closingLine()->text(), "Nothing is lost meanwhile.");

  // Emitting the label's signal stands for a click. The second address is not https and must leave
  // no entry in opened_.
  emit notice.message().linkActivated("https://status.example.com/a?b=1&c=2");
  emit notice.message().linkActivated("file:///x");
  EXPECT_EQ(opened_, std::vector<std::string>{"https://status.example.com/a?b=1&c=2"});

  // A widget without a height for its width answers -1, and 80 is used then.
  notice.resize(320, notice.heightForWidth(320) > 0 ? notice.heightForWidth(320) : 80);
  writeScreenshot(notice.grab().toImage(), "kill-switch-message");
}

TEST_F(KillSwitchMessageTest, WithoutAnHttpsLinkTheMessageEndsWithItself) {
  for (std::optional<std::string> link :
       {std::optional<std::string>{}, std::optional<std::string>{"http://x.example"}}) {
    KillSwitchMessage notice(english(),
                             {L10n::killSwitchOther,
                              {TallowmereFeature::sync, "Back soon.", link},
                              std::nullopt,
                              true,
                              L10n::killSwitchNames},
                             {}, nullptr, open_);
    // A link that is not https is treated like no link at all: both cases end in the same text,
    // with no anchor.
    EXPECT_EQ(notice.message().text(), "Name suggestions are paused. Back soon.");
    EXPECT_EQ(partsOf(notice).closingLine(), nullptr);
    EXPECT_TRUE(notice.headline().alignment() & Qt::AlignHCenter);
  }
}

TEST_F(KillSwitchMessageTest, TheCardAlwaysHasThreeLinesOnItsWell) {
  KillSwitchCard card(english(), L10n::killSwitchOpenAI, {TallowmereFeature::openAITranscription, "Maintenance.", {}},
                      L10n::killSwitchOpenAILast, {{true, false}, false}, nullptr, open_);
  card.resize(360, 120);
  ASSERT_NE(partsOf(card.notice()).closingLine(), nullptr);
  EXPECT_FALSE(card.notice().headline().alignment() & Qt::AlignHCenter);
  const auto image = card.grab().toImage();
  writeScreenshot(image, "kill-switch-card-dark");
  // The point is at mid-width, five pixels above the bottom of the 120 pixel card, to meet its
  // ground and not its words. Both sides are compared as 8-bit channels.
  EXPECT_EQ(image.pixelColor(180, 115).rgb(), QColor::fromRgbF(0x2F / 255.0, 0x32 / 255.0, 0x39 / 255.0).rgb());
}

}  // namespace
}  // namespace tallowmere::app
