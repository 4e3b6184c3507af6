// The devices card of the account tab over the real account model and the service double's
// devices list, reached through its HTTPS front with the program's own client. Other devices of
// the account are put in the double's tables as signed-in sessions of their own.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/Settings/Account/DevicesCard.hpp"
#include "app/Settings/tests/AccountViewsFixture.hpp"
#include "app/Settings/tests/OtherDevicesOnTheDouble.hpp"
#include "core/Account/AccountKeyStore.hpp"
#include "core/AccountModel/AccountApproval.hpp"
#include "core/AccountModel/ComputerName.hpp"
#include "core/AccountModel/KeptDevices.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Secrets/SecretAccount.hpp"
#include "core/ServiceRules/RulesState.hpp"

namespace {

using namespace accountviewstest;

struct DevicesCardOther {
  const char* kind;
  std::optional<std::string> model;
  bool approvedByThisComputer = false;
};

class AccountDevicesCardTest : public AccountViewsTest {
 protected:
  // With `dropThisComputer` the service lists the others only (none when there are none).
  void signedInWith(const std::vector<DevicesCardOther>& others, bool dropThisComputer = false) {
    openAccountTab();
    signedUpThroughModel();
    // This computer's own row, as the service knows it.
    const auto& session = account().session();
    ASSERT_TRUE(session.has_value());
    const auto accountID = session->accountID;
    std::optional<base::UUID> thisDevice;
    for (const auto& [token, held] : fake->snapshot().tables.sessions)
      if (held.accountID == accountID) thisDevice = held.deviceID;
    ASSERT_TRUE(thisDevice.has_value());
    std::vector<otherdevices::OtherDevice> devices;
    std::int64_t day = 1;
    for (const auto& other : others)
      devices.push_back({other.kind, other.model, clock->now() + std::chrono::hours(24 * day++),
                         other.approvedByThisComputer ? thisDevice : std::nullopt});
    fake->seed([&](tallowmere::RulesTables& tables, tallowmere::RulesDataTables&) {
      if (dropThisComputer) tables.devices.erase(*thisDevice);
      otherdevices::addOtherDevices(tables, accountID, devices);
    });
    // The tab loads the list as it comes into view.
    window->select(SettingsTab::general);
    settle();
    window->select(SettingsTab::account);
    const auto listed = others.size() + (dropThisComputer ? 0 : 1);
    ASSERT_TRUE(settleUntil(
        [&] { return account().approval().devices() && account().approval().devices()->size() == listed; }));
    settle();
  }
  DevicesCard* card() { return partsOf(window->account()).devicesCard(); }
  // The account key stays with this computer from one launch to the next, as the keyring keeps it.
  void keyKeptAcrossLaunches() {
    auto keys = std::make_shared<tallowmere::LocalOnlyAccountKeyStore>();
    environmentEdit = [keys](tallowmere::AppEnvironment& env) { env.account.accountKeys = keys; };
  }
  // Quit and start again on the same data, settings and keyring.
  void programStartsAgain() {
    closeWindow();
    model->lifecycle().appWillTerminate();
    model.reset();
    main.drain();
    openAccountTab();
    ASSERT_TRUE(account().state().signedIn) << "the session kept";
  }
  QString rowText(std::size_t index) {
    auto* row = card()->findChild<QWidget*>(QString("account.devices.row%1").arg(index));
    return row ? row->accessibleName() : QString("no row %1").arg(index);
  }
};

TEST_F(AccountDevicesCardTest, EachDeviceSaysHowItJoinedAndOnlyOthersCanBeSignedOut) {
  signedInWith({{"iphone", "Pixel 8", true}, {"web", std::nullopt, true}, {"linux", std::nullopt}});
  ASSERT_NE(card(), nullptr);
  EXPECT_TRUE(card()->isVisibleTo(&window->account()));
  EXPECT_EQ(card()->findChild<QScrollArea*>(), nullptr) << "four devices: no scroll area";
  struct Row {
    const char* starts;
    const char* holds;
    bool signOut;
  };
  // The double lists the devices by when they were first seen: this computer first.
  const Row rows[] = {
      {"a computer, Signed in with the password on ", "(this computer)", false},
      {"Pixel 8, Approved on ", "from a computer", true},
      {"Web browser, Web browser, approved on ", "", true},
      {"a computer, Signed in with the password on ", "", true},
  };
  for (std::size_t index = 0; index < std::size(rows); ++index) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(rowText(index).startsWith(rows[index].starts)) << rowText(index).toStdString();
    EXPECT_TRUE(rowText(index).contains(rows[index].holds)) << rowText(index).toStdString();
    auto* signOut = card()->findChild<QPushButton*>(QString("account.devices.signOut%1").arg(index));
    EXPECT_EQ(signOut != nullptr, rows[index].signOut);
  }
  auto* signOutPhone = card()->findChild<QPushButton*>("account.devices.signOut1");
  ASSERT_NE(signOutPhone, nullptr);
  EXPECT_EQ(signOutPhone->accessibleName(), "Sign out Pixel 8");
  screenshot("settings-account-devices");

  // Asked first: Cancel, Return and Escape keep it signed in; only Sign Out signs it out.
  const auto answers = std::vector<std::pair<const char*, std::function<void(QMessageBox&)>>>{
      {"cancel",
       [](QMessageBox& box) { box.findChild<QPushButton*>("account.devices.signOutQuestion.cancel")->click(); }},
      {"return", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }},
      {"escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
      {"sign out",
       [](QMessageBox& box) { box.findChild<QPushButton*>("account.devices.signOutQuestion.confirm")->click(); }},
  };
  for (const auto& [answer, press] : answers) {
    SCOPED_TRACE(answer);
    signOutPhone->click();
    auto* question = partsOf(*card()).signOutQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->textFormat(), Qt::PlainText);
    EXPECT_EQ(question->text(), "Sign out Pixel 8?");
    if (std::string(answer) == "sign out")
      writeScreenshot(question->grab().toImage(), "settings-account-device-sign-out");
    press(*question);
    settle();
    EXPECT_EQ(partsOf(*card()).signOutQuestion(), nullptr) << "answered";
    if (std::string(answer) != "sign out") {
      EXPECT_EQ(account().approval().devices()->size(), 4u) << "still signed in";
    }
  }
  ASSERT_TRUE(settleUntil([&] { return account().approval().devices()->size() == 3; })) << "signed out on the service";
  settle();
  EXPECT_TRUE(rowText(1).startsWith("Web browser")) << "the rows are made again without it";
  EXPECT_EQ(card()->findChild<QWidget*>("account.devices.row3"), nullptr);
}

// A computer that joins the account while the tab is open shows up in its list without the tab
// being opened again, and one signed out elsewhere goes from it.
TEST_F(AccountDevicesCardTest, TheListFollowsTheAccountsDevicesWhileTheTabIsShown) {
  signedInWith({{"linux", "Study"}});
  partsOf(*card()).followEvery(std::chrono::milliseconds(20));
  const auto accountID = account().session()->accountID;
  fake->seed([&](tallowmere::RulesTables& tables, tallowmere::RulesDataTables&) {
    otherdevices::addOtherDevices(tables, accountID,
                                  {{"linux", "Kitchen", clock->now() + std::chrono::hours(24 * 10), std::nullopt}});
  });
  ASSERT_TRUE(settleUntil([&] { return rowText(2).startsWith("Kitchen"); })) << rowText(2).toStdString();
  fake->seed([&](tallowmere::RulesTables& tables, tallowmere::RulesDataTables&) {
    tables.sessions.eraseIf([&](const auto& held) {
      return held.second.accountID == accountID && tables.deviceFacts[held.second.deviceID].model == "Study";
    });
  });
  ASSERT_TRUE(settleUntil([&] { return account().approval().devices()->size() == 2; }));
  settle();
  EXPECT_TRUE(rowText(1).startsWith("Kitchen")) << rowText(1).toStdString();
}

// Two copies of one virtual machine share the host name "vm" and have no name given by a person:
// each names itself with its user, so the list tells them apart and marks this one.
TEST_F(AccountDevicesCardTest, TwoComputersOfOneHostNameAreToldApartByTheirUsers) {
  const auto named = [](const char* user) {
    return tallowmere::FixedMachine(tallowmere::FixedMachine::Facts{}, {"", "vm", user});
  };
  environmentEdit = [&](tallowmere::AppEnvironment& env) {
    env.machine = std::make_shared<tallowmere::FixedMachine>(named("Ada"));
  };
  signedInWith({{"linux", tallowmere::ComputerName::of(named("Bo"))}});
  EXPECT_TRUE(rowText(0).startsWith("vm, Ada, Signed in with the password on ")) << rowText(0).toStdString();
  EXPECT_TRUE(rowText(0).contains("(this computer)")) << rowText(0).toStdString();
  EXPECT_TRUE(rowText(1).startsWith("vm, Bo, Signed in with the password on ")) << rowText(1).toStdString();
  EXPECT_FALSE(rowText(1).contains("(this computer)")) << rowText(1).toStdString();
  EXPECT_EQ(card()->findChild<QPushButton*>("account.devices.signOut0"), nullptr);
  EXPECT_NE(card()->findChild<QPushButton*>("account.devices.signOut1"), nullptr);
  screenshot("settings-account-devices-one-host-name");
}

TEST_F(AccountDevicesCardTest, FiveDevicesScrollInsideAFixedHeight) {
  signedInWith({{"linux", "One"}, {"linux", "Two"}, {"mac", "Three"}, {"iphone", "Four"}});
  auto* scroll = card()->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->height(), DevicesCard::scrollHeight);
}

TEST_F(AccountDevicesCardTest, AFailedLoadKeepsTheListShown) {
  signedInWith({{"linux", "One"}});
  fake->changeKnobs([](tallowmere::DoubleKnobs& knobs) { knobs.unreachable = true; });
  window->select(SettingsTab::general);
  settle();
  window->select(SettingsTab::account);
  bool answered = false;
  account().approval().loadDevices([&](const auto&) { answered = true; });
  ASSERT_TRUE(settleUntil([&] { return answered; }));
  settle();
  EXPECT_TRUE(card()->isVisibleTo(&window->account()));
  EXPECT_TRUE(rowText(1).startsWith("One"));
}

// The service down, on each road a person meets it: the list read last stays, under a line saying
// the service cannot be reached and when the list was read; a program started while the service is
// down lists what its last run read (kept in the keyring with the session), for this account only.
enum class ServiceDown { stopped, answers503 };
struct DevicesWhileDownCase {
  const char* name;
  ServiceDown how;
  bool programStartedAgain;
};

class AccountDevicesWhileDownTest : public AccountDevicesCardTest,
                                    public ::testing::WithParamInterface<DevicesWhileDownCase> {
 protected:
  void serviceGoesDown(ServiceDown how) {
    if (how == ServiceDown::stopped) {
      // The front stops listening: every call is a refused connection.
      front.reset();
      return;
    }
    // Every read of the list from now on: a program's refresh may read it more than once.
    fake->changeKnobs([](tallowmere::DoubleKnobs& knobs) {
      knobs.failsEveryRequest =
          tallowmere::DoubleFault{{"GET", "/v1/devices"}, 503, "service.unavailable", std::nullopt};
    });
  }
  QLabel* unreachedLine() { return card()->findChild<QLabel*>("account.devices.unreached"); }
};

TEST_P(AccountDevicesWhileDownTest, TheListReadLastStaysAndSaysWhenItWasRead) {
  const auto& given = GetParam();
  keyKeptAcrossLaunches();
  signedInWith({{"linux", "Study"}});
  ASSERT_NE(unreachedLine(), nullptr);
  EXPECT_FALSE(unreachedLine()->isVisibleTo(card())) << "nothing to say while the service answers";
  const auto readAt = account().approval().devicesReadAt();
  ASSERT_TRUE(readAt.has_value());

  serviceGoesDown(given.how);
  if (given.programStartedAgain) {
    programStartsAgain();
    EXPECT_EQ(account().approval().devicesReadAt(), readAt) << "the list of the last run, with its moment";
  }
  // The tab's next read: as the started program opens it, or as it comes into view again.
  if (!given.programStartedAgain) {
    window->select(SettingsTab::general);
    settle();
    window->select(SettingsTab::account);
  }
  ASSERT_TRUE(settleUntil([&] { return account().approval().devicesUnreached(); })) << "the read failed";
  settle();

  ASSERT_NE(card(), nullptr);
  EXPECT_TRUE(card()->isVisibleTo(&window->account())) << "the list stays";
  EXPECT_TRUE(rowText(0).contains("(this computer)")) << rowText(0).toStdString();
  EXPECT_TRUE(rowText(1).startsWith("Study")) << rowText(1).toStdString();
  ASSERT_NE(unreachedLine(), nullptr);
  EXPECT_TRUE(unreachedLine()->isVisibleTo(card()));
  EXPECT_TRUE(unreachedLine()->text().startsWith("The service cannot be reached. This list was read "))
      << unreachedLine()->text().toStdString();
  EXPECT_EQ(account().approval().devicesReadAt(), readAt) << "the moment of the last good read";
  screenshot(std::string("settings-account-devices-unreached-") + given.name);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, AccountDevicesWhileDownTest,
    ::testing::Values(DevicesWhileDownCase{"StoppedWhileTheTabIsOpen", ServiceDown::stopped, false},
                      DevicesWhileDownCase{"StoppedAndTheProgramStartedAgain", ServiceDown::stopped, true},
                      DevicesWhileDownCase{"Answering503AfterAStart", ServiceDown::answers503, true}),
    [](const ::testing::TestParamInfo<DevicesWhileDownCase>& info) { return std::string(info.param.name); });

// The service back: the next read lists what it says and the line goes; a list kept for another
// account is never shown.
TEST_F(AccountDevicesCardTest, TheServiceBackClearsTheLineAndAnotherAccountsListIsNotShown) {
  keyKeptAcrossLaunches();
  signedInWith({{"linux", "Study"}});
  fake->changeKnobs([](tallowmere::DoubleKnobs& knobs) { knobs.unreachable = true; });
  bool answered = false;
  account().approval().loadDevices([&](const auto&) { answered = true; });
  ASSERT_TRUE(settleUntil([&] { return answered; }));
  settle();
  auto* line = card()->findChild<QLabel*>("account.devices.unreached");
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->isVisibleTo(card()));

  fake->changeKnobs([](tallowmere::DoubleKnobs& knobs) { knobs.unreachable = false; });
  answered = false;
  account().approval().loadDevices([&](const auto&) { answered = true; });
  ASSERT_TRUE(settleUntil([&] { return answered; }));
  settle();
  EXPECT_FALSE(account().approval().devicesUnreached());
  EXPECT_FALSE(line->isVisibleTo(card())) << "the service answered";

  const auto otherAccount = tallowmere::KeptDevices{base::UUID::random(), {}, clock->now()}.encoded();
  ASSERT_TRUE(otherAccount.has_value());
  ASSERT_TRUE(secretStore->write(*otherAccount, tallowmere::SecretAccount::accountDevices));
  fake->changeKnobs([](tallowmere::DoubleKnobs& knobs) { knobs.unreachable = true; });
  programStartsAgain();
  EXPECT_EQ(account().approval().devices(), std::nullopt) << "another account's list";
}

// What the card shows for the lists a load can bring, and that a load that fails changes nothing.
struct DevicesListCase {
  const char* name;
  std::vector<DevicesCardOther> others;
  bool dropThisComputer;  // the service lists no device at all
  bool nextLoadFails;
  bool cardShown;
  std::vector<const char*> rowsStart;  // with "(this computer)" only on the first when it is listed
};

class AccountDevicesListTest : public AccountDevicesCardTest, public ::testing::WithParamInterface<DevicesListCase> {};

TEST_P(AccountDevicesListTest, TheCardShowsWhatTheLastGoodLoadListed) {
  const auto& given = GetParam();
  signedInWith(given.others, given.dropThisComputer);
  if (given.nextLoadFails) {
    fake->changeKnobs([](tallowmere::DoubleKnobs& knobs) { knobs.unreachable = true; });
    std::optional<std::optional<std::vector<tallowmere::AccountDevice>>> answer;
    account().approval().loadDevices([&](const auto& listed) { answer = listed; });
    ASSERT_TRUE(settleUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::nullopt) << "the failed load answers no list";
    settle();
  }
  ASSERT_NE(card(), nullptr);
  EXPECT_EQ(card()->isVisibleTo(&window->account()), given.cardShown);
  ASSERT_TRUE(account().approval().devices().has_value());
  EXPECT_EQ(account().approval().devices()->size(), given.rowsStart.size()) << "the list kept";
  for (std::size_t index = 0; index < given.rowsStart.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(rowText(index).startsWith(given.rowsStart[index])) << rowText(index).toStdString();
    EXPECT_EQ(rowText(index).contains("(this computer)"), index == 0 && !given.dropThisComputer);
    auto* signOut = card()->findChild<QPushButton*>(QString("account.devices.signOut%1").arg(index));
    EXPECT_EQ(signOut != nullptr, index > 0) << "only another device can be signed out from here";
  }
  EXPECT_EQ(card()->findChild<QWidget*>(QString("account.devices.row%1").arg(given.rowsStart.size())), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AccountDevicesListTest,
    ::testing::Values(
        DevicesListCase{"NoDevices", {}, true, false, false, {}},
        DevicesListCase{"ThisComputerOnly", {}, false, false, true, {"a computer, Signed in with the password on "}},
        DevicesListCase{"ADeviceWithoutAModel",
                        {{"linux", std::nullopt}},
                        false,
                        false,
                        true,
                        {"a computer, Signed in with the password on ", "a computer, Signed in with the password on "}},
        DevicesListCase{"AFailedLoadKeepsTheLastList",
                        {{"iphone", "Pixel 8"}},
                        false,
                        true,
                        true,
                        {"a computer, Signed in with the password on ", "Pixel 8, Signed in with the password on "}}),
    [](const ::testing::TestParamInfo<DevicesListCase>& info) { return std::string(info.param.name); });

class AccountDevicesCardDarkTest : public AccountDevicesCardTest {
 protected:
  void SetUp() override {
    appearance = tallowmere::Appearance{.dark = true};
    AccountDevicesCardTest::SetUp();
  }
};

TEST_F(AccountDevicesCardDarkTest, TheSignedInTabInTheDarkAppearance) {
  signedInWith({{"iphone", "Pixel 8", true}, {"web", std::nullopt, true}});
  screenshot("settings-account-signed-in-dark");
  sheets().show(Route::of(Route::Case::changePassword));
  settle();
  screenshotOfSheet("account-change-password-dark");
}

}  // namespace
