// The Privacy tab while an account is signed in: the usage lines speak of the account's answer,
// and go back to this computer's once the account signs out.
#include <QCheckBox>
#include <QLabel>

#include "app/Settings/PrivacyTab.hpp"
#include "app/Settings/tests/AccountViewsFixture.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Localization/Keys.hpp"

namespace accountviewstest {
namespace {

class PrivacyTabWithAnAccount : public AccountViewsTest {
 protected:
  std::string privacyLine(const char* name) {
    auto* label = window->privacy().findChild<QLabel*>(name);
    EXPECT_NE(label, nullptr) << name;
    return label ? label->text().toStdString() : std::string{};
  }
  // The second line of the agreed row for usage and crash reports.
  std::string usageAgreed() {
    auto* row = window->privacy().findChild<QWidget*>("privacy.agreed.usage");
    EXPECT_NE(row, nullptr);
    const auto lines = row ? row->findChildren<QLabel*>() : QList<QLabel*>{};
    return lines.size() == 2 ? lines[1]->text().toStdString() : std::string{};
  }
  std::string offSince(tallowmere::L10n::FormatKey key) {
    return english().fill(
        key, {tallowmere::L10n::Argument::text("date", english().longDate(*model->consent().usageOffSince(),
                                                                          tallowmere::L10n::Strings::Zone::local))});
  }
};

TEST_F(PrivacyTabWithAnAccount, TheUsageLinesSpeakOfTheAccountWhileOneIsSignedIn) {
  openAccountTab();
  signedUpThroughModel();
  window->select(SettingsTab::privacy);
  settle();
  EXPECT_EQ(privacyLine("privacy.usage.state"), words(tallowmere::L10n::privacyStateAccount));
  const auto agreed = usageAgreed();
  EXPECT_NE(agreed.find(words(tallowmere::L10n::privacyForAccount)), std::string::npos) << agreed;
  screenshot("settings-privacy-account");

  // Off through the account: the lines change once the service has the answer.
  window->privacy().findChild<QCheckBox*>("privacy.usage.switch")->click();
  ASSERT_TRUE(settleUntil([&] { return model->consent().usageOffSince().has_value(); }));
  settle();
  EXPECT_EQ(privacyLine("privacy.usage.state"), offSince(tallowmere::L10n::privacyOffSinceAccountFormat));
  screenshot("settings-privacy-account-off");

  account().signOut();
  ASSERT_TRUE(settleUntil([&] { return !account().session().has_value(); }));
  settle();
  EXPECT_EQ(privacyLine("privacy.usage.state"), offSince(tallowmere::L10n::privacyOffSinceComputerFormat));
  const auto afterwards = usageAgreed();
  EXPECT_NE(afterwards.find(words(tallowmere::L10n::privacyOnThisComputer)), std::string::npos) << afterwards;
}

}  // namespace
}  // namespace accountviewstest
