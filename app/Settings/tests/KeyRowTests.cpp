/*
 * Follows an OpenAI key from the field through the key check to the keyring, the stored settings
 * and the line under the field. Replies are scripted on a loopback HTTPS server, or given by a
 * transport put into the environment, before the action that starts a check. A check finishes
 * later than the action that began it, so the tests wait with settleUntil() on the model's key
 * state and call settle() before reading most widgets. type() and paste() write through the field
 * pointer, which has to be set by openOnKey() first.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/Settings/KeyRow.hpp"
#include "app/Settings/TranscriptionTab.hpp"
#include "app/Settings/tests/SettingsFixture.hpp"
#include "app/Settings/tests/SettingsViewParts.hpp"
#include "base/Bytes.hpp"
#include "base/Files.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Secrets/SecretAccount.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Transcription/OpenAIModels.hpp"
#include "platform/Store/InotifyFolderEvents.hpp"

namespace settingstest {
namespace {

using tallowmere::OpenAIKeyState;
using Key = tallowmere::SetupModel::KeyField;
using Server = tallowmere::testing::ScriptedHttpsServer;

// Long enough to count as a whole key, unlike the fragment typed further down. Its last four
// characters, WXYZ, appear in the expected masked states, so a change to its end has to be made
// there too.
const std::string wholeKey = "sk-proj-0123456789abcdefghijklmnopWXYZ";

class KeyRowTest : public SettingsWindowTest {
 protected:
  // The order matters: the window exists only after open(), and the field is looked up once its
  // tab is selected and settled. Anything a test wants in place at launch has to be set before
  // this call.
  void openOnKey() {
    launchOnDisk();
    open();
    window->select(SettingsTab::transcription);
    settle();
    field = find<QLineEdit>("settings.key.field");
  }
  // Types one character at a time, as a person does.
  void type(const std::string& text) {
    // Each character is a key press of its own, so the field reports an edit per character, unlike
    // paste(), which brings the whole text at once.
    for (char c : text) QTest::keyClick(field, c);
  }
  void paste(const std::string& text) {
    QApplication::clipboard()->setText(QString::fromStdString(text));
    // Inserts at the cursor, so the field has to be empty for the pasted text to be all it holds.
    field->paste();
    // A paste is one edit of the field, as the person's Ctrl+V is.
    emit field->textEdited(field->text());
  }
  // Two layers are unwrapped: the read may fail, or succeed and find no key. Both come back as
  // none, so a test cannot tell an unreadable keyring from an empty one.
  std::optional<std::string> storedKey() const {
    auto read = secretStore->read(tallowmere::SecretAccount::openAIKey);
    if (!read || !*read) return std::nullopt;
    return base::textOf(**read);
  }
  QLabel* line() const { return find<QLabel>("settings.key.line"); }

  QLineEdit* field = nullptr;
};

// Each outcome of the check, from the loopback stand-in of the key-check address.
struct Outcome {
  // Also ends the name of the generated test, so it may hold only letters, digits and underscores.
  const char* name;
  std::optional<int> status;  // none: the connection drops without an answer
  Key expected;
  // None means the line under the field has to be hidden, not just empty.
  std::optional<tallowmere::L10n::Key> lineWords;
  // False only for a key the service refused; a check that came to no verdict still keeps the key.
  bool keptInKeyring;
  bool serverTrusted = true;  // false: the server's certificate is not one this computer trusts
};

class KeyCheckOutcomeTest : public KeyRowTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(KeyCheckOutcomeTest, APastedKeyIsCheckedAtOnceAndShownOnlyMasked) {
  const auto& c = GetParam();
  // Set before openOnKey(), as is the reply below, because the paste starts the check at once.
  keyCheckTrustsServer = c.serverTrusted;
  if (c.status) {
    server.answer({*c.status, {{"Content-Type", "application/json"}}, R"({"data":[]})"});
  } else {
    server.fault(Server::Fault::dropAfterRequest);
  }
  openOnKey();
  paste(wholeKey);
  // Read with no settle() in between: the paste itself must have moved the state to checking, with
  // no pause for more typing.
  EXPECT_EQ(model->setup().ownKey().key(), Key::checking()) << "a whole key pasted is checked without waiting";
  ASSERT_TRUE(settleUntil([&] { return model->setup().ownKey().key().kind != Key::Case::checking; }));
  settle();
  EXPECT_EQ(model->setup().ownKey().key(), c.expected);
  // With an untrusted certificate the TLS handshake fails before any HTTP request is written, so
  // the server counts none and the key has not left the computer.
  ASSERT_EQ(server.requests().size(), c.serverTrusted ? 1u : 0u) << "nothing goes to a server not trusted";
  if (c.serverTrusted) {
    EXPECT_EQ(server.requests()[0].headers.at("authorization"), "Bearer " + wholeKey);
  }
  EXPECT_EQ(storedKey().has_value(), c.keptInKeyring);
  if (c.keptInKeyring) {
    EXPECT_EQ(*storedKey(), wholeKey);
    EXPECT_EQ(find<QLabel>("settings.key.saved")->text().toStdString(),
              english().fill(tallowmere::L10n::maskedKeyFormat, {tallowmere::L10n::Argument::text("last", "WXYZ")}));
    EXPECT_TRUE(field->text().isEmpty()) << "nothing typed is left behind";
    EXPECT_FALSE(field->isVisibleTo(window.get()));
    EXPECT_EQ(stored().transcription().openAIKeyState(), c.expected.state);
  } else {
    // A key that was not kept exists nowhere but in the field, so clearing it would make the
    // person enter it all again.
    EXPECT_EQ(field->text().toStdString(), wholeKey) << "a refused key stays to be corrected";
  }
  EXPECT_EQ(line()->isVisibleTo(window.get()), c.lineWords.has_value());
  if (c.lineWords) {
    EXPECT_EQ(line()->text().toStdString(), words(*c.lineWords));
  }
}

// Only 200 over a trusted connection gives valid, and only 401 throws the key away. A dropped
// connection, a refused certificate and a 500 all save it as unchecked, the first two with a
// reason of their own. The 200 scripted for certificateNotTrusted is never delivered.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, KeyCheckOutcomeTest,
    ::testing::Values(Outcome{"accepted", 200, Key::saved("WXYZ", OpenAIKeyState::valid), std::nullopt, true},
                      Outcome{"refused", 401, Key::notValid(), tallowmere::L10n::keyNotValid, false},
                      Outcome{"unanswered", std::nullopt,
                              Key::saved("WXYZ", OpenAIKeyState::unchecked, Key::Unchecked::noAnswer),
                              tallowmere::L10n::keyNoAnswer, true},
                      Outcome{"certificateNotTrusted", 200,
                              Key::saved("WXYZ", OpenAIKeyState::unchecked, Key::Unchecked::certificateRefused),
                              tallowmere::L10n::keyCertificateRefused, true, false},
                      Outcome{"otherAnswer", 500, Key::saved("WXYZ", OpenAIKeyState::unchecked),
                              tallowmere::L10n::keyCouldNotCheck, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyRowTest, TypingIsCheckedOnlyAfterThePauseAndFragmentsNeverLeave) {
  server.answer({200, {}, "{}"});
  openOnKey();
  // Six characters are too few to count as a key, so neither the end of the pause nor Return may
  // send them.
  type("sk-abc");
  auto* row = partsOf(window->transcription()).keyRow();
  ASSERT_TRUE(partsOf(*row).checkIsPending()) << "typing starts the pause";
  // The pause has to run out first: before that, an empty key state would prove nothing about
  // fragments.
  ASSERT_TRUE(settleUntil([&] { return !partsOf(*row).checkIsPending(); }));
  settle();
  EXPECT_EQ(model->setup().ownKey().key(), Key::empty()) << "a fragment is not sent";
  QTest::keyClick(field, Qt::Key_Return);
  settle();
  EXPECT_EQ(model->setup().ownKey().key(), Key::empty()) << "not even on Return";
  EXPECT_TRUE(server.requests().empty());

  // Goes on from the six characters already in the field, skipping the first six of the whole key.
  // The result is as long as a whole key but begins with sk-abc, as the header checked below
  // shows.
  type(wholeKey.substr(6));
  EXPECT_EQ(model->setup().ownKey().key(), Key::empty()) << "no check while typing";
  ASSERT_TRUE(settleUntil([&] { return model->setup().ownKey().key().isSaved(); }));
  // One request in all: neither the fragment nor the keystrokes after it caused one of their own.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].headers.at("authorization"), "Bearer sk-abc" + wholeKey.substr(6));
}

TEST_F(KeyRowTest, ReturnChecksAtOnceAndASpacedKeyIsKeptTrimmed) {
  server.answer({200, {}, "{}"});
  openOnKey();
  type("  " + wholeKey + " ");
  QTest::keyClick(field, Qt::Key_Return);
  // Checked straight after the key press. If the pause were still pending, it could start a second
  // check of the same text, which the request count below would catch.
  EXPECT_FALSE(partsOf(*partsOf(window->transcription()).keyRow()).checkIsPending())
      << "Return takes the place of the pause";
  ASSERT_TRUE(settleUntil([&] { return model->setup().ownKey().key().isSaved(); }));
  // Two spaces before and one after were typed; the keyring has to hold the key without them.
  EXPECT_EQ(storedKey(), wholeKey);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(KeyRowTest, ARefusedReplacementBringsTheEarlierKeyBackAndRemoveDeletesIt) {
  // The replies are used in the order given: the 200 goes to the first key, the 401 to its
  // replacement.
  server.answer({200, {}, "{}"});
  server.answer({401, {}, "{}"});
  openOnKey();
  paste(wholeKey);
  ASSERT_TRUE(settleUntil([&] { return model->setup().ownKey().key().isSaved(); }));
  settle();
  // The field is hidden while a key is saved; Replace brings it back, and the earlier key stays in
  // the keyring until a new one is accepted.
  find<QPushButton>("settings.key.replace")->click();
  settle();
  ASSERT_TRUE(field->isVisibleTo(window.get()));
  // Ends in 0000, so the masked ending shows which key the row has come back to.
  paste("sk-proj-refused-refused-refused-0000");
  ASSERT_TRUE(settleUntil([&] { return model->setup().ownKey().key().isSaved(); }));
  settle();
  // A refused replacement does not end in notValid as a refused first key does: the state returns
  // to the earlier key, and only the line tells of the refusal.
  EXPECT_EQ(model->setup().ownKey().key(), Key::saved("WXYZ", OpenAIKeyState::valid));
  EXPECT_EQ(line()->text().toStdString(), words(tallowmere::L10n::keyReplacementNotValid));
  EXPECT_EQ(storedKey(), wholeKey);

  find<QPushButton>("settings.key.remove")->click();
  settle();
  EXPECT_EQ(model->setup().ownKey().key(), Key::empty());
  EXPECT_FALSE(storedKey().has_value()) << "removed from the keyring";
  EXPECT_FALSE(line()->isVisibleTo(window.get()));
}

TEST_F(KeyRowTest, TheOwnKeyShortcutOpensTheTabWithTheFieldFocused) {
  launchOnDisk();
  open();
  // Starts on another tab, so that ending on transcription shows that showOwnKey() switched to it.
  window->select(SettingsTab::privacy);
  window->showOwnKey();
  EXPECT_EQ(window->tab(), SettingsTab::transcription);
  field = find<QLineEdit>("settings.key.field");
  // Waits for the focus, since it need not have arrived by the time showOwnKey() returns.
  ASSERT_TRUE(settleUntil([&] { return field->hasFocus(); }));
}

// The key check's transport of a computer that trusts the certificate of one service address
// only: every other address refuses its certificate. It keeps the addresses asked.
class OneTrustedAddress final : public tallowmere::KeyCheckTransport {
 public:
  explicit OneTrustedAddress(std::string trusted) : trusted_(std::move(trusted)) {}
  Answer ask(const std::string& address, const std::string&) override {
    std::lock_guard held(lock_);
    asked_.push_back(address);
    // The first form is an answer with status 200; the second has no status and marks the
    // certificate as refused. The whole address is compared, path included.
    return address == trusted_ ? Answer{200, false} : Answer{std::nullopt, true};
  }
  std::vector<std::string> asked() const {
    // Checks can run on another thread than the test, so the list is copied while the lock is held
    // and handed out by value.
    std::lock_guard held(lock_);
    return asked_;
  }

 private:
  const std::string trusted_;
  mutable std::mutex lock_;
  std::vector<std::string> asked_;
};

// The installed models document is followed while the program runs: a key that could not be
// checked at the address it named is checked again, and found good, once the document names
// another address (the person or their administrator corrected the document).
TEST_F(KeyRowTest, AKeyThatCouldNotBeCheckedIsCheckedAgainWhenTheModelsDocumentChanges) {
  const auto documents = root / "program";
  fs::create_directories(documents);
  auto document = [&](const std::string& baseURL) {
    // Starts from the built-in models and changes only the base address, so nothing else in the
    // document can explain a change in the outcome.
    auto models = tallowmere::OpenAIModels::builtIn();
    models.baseURL = baseURL;
    return models.encoded();
  };
  // Written whole beside it and moved over it, as an installer replaces a file.
  auto install = [&](const std::string& text) {
    ASSERT_TRUE(base::files::writeAtomically(documents / tallowmere::OpenAIModels::fileName, text));
  };
  // Has to be on disk before the launch, because the environment edit below reads the document
  // from this folder.
  install(document("https://speech.untrusted.test/"));
  // The check appends v1/models to the document's base address, so the address trusted here is the
  // full one that results from the second document.
  auto transport = std::make_shared<OneTrustedAddress>("https://speech.trusted.test/v1/models");
  environmentEdit = [&](AppEnvironment& env) {
    // Replaces the contents of the shared models object and does not put another in its place. The
    // key check below is given the same object, so a later document also changes the address it
    // asks.
    env.transcription.openAIModels->replace(tallowmere::OpenAIModels::shipped(documents));
    env.transcription.openAIModelsFolder = documents;
    env.transcription.keyCheck =
        std::make_shared<tallowmere::OpenAIKeyCheck>(transport, env.transcription.openAIModels);
  };
  documentEvents = [] { return std::make_unique<tallowmere::platform::InotifyFolderEvents>(0); };
  openOnKey();
  paste(wholeKey);
  ASSERT_TRUE(settleUntil([&] { return model->setup().ownKey().key().kind != Key::Case::checking; }));
  settle();
  EXPECT_EQ(model->setup().ownKey().key(),
            Key::saved("WXYZ", OpenAIKeyState::unchecked, Key::Unchecked::certificateRefused));
  EXPECT_EQ(line()->text().toStdString(), words(tallowmere::L10n::keyCertificateRefused));
  // The line under the key says where the document sends it, never "only to OpenAI".
  const auto footnote = [&] { return find<QLabel>("settings.key.footnote")->text().toStdString(); };
  const auto sentTo = [](const char* host) {
    return english().fill(tallowmere::L10n::keyFootnoteToFormat, {tallowmere::L10n::Argument::text("host", host)});
  };
  EXPECT_EQ(footnote(), sentTo("speech.untrusted.test"));
  screenshot("settings-transcription-key-unchecked");

  // Another file of the folder changing leaves the check as it was; the document changing asks again.
  ASSERT_TRUE(base::files::writeAtomically(documents / "RemoteConfig.json", std::string_view("{}")));
  // Nothing is typed or clicked after this: the change of the file alone has to lead to the second
  // check.
  install(document("https://speech.trusted.test/"));
  ASSERT_TRUE(settleUntil([&] { return model->setup().ownKey().key().state == OpenAIKeyState::valid; }))
      << "the key row still says: " << line()->text().toStdString();
  settle();
  EXPECT_EQ(model->setup().ownKey().key(), Key::saved("WXYZ", OpenAIKeyState::valid));
  EXPECT_EQ(stored().transcription().openAIKeyState(), OpenAIKeyState::valid);
  EXPECT_FALSE(line()->isVisibleTo(window.get())) << "no word of a failed check is left";
  EXPECT_EQ(model->environment().transcription.openAIModels->models().baseURL, "https://speech.trusted.test/");
  EXPECT_EQ(footnote(), sentTo("speech.trusted.test")) << "it follows the document";
  // Exactly two addresses in this order: one check of the pasted key and one after the new
  // document. A check set off by RemoteConfig.json would appear as a third entry.
  EXPECT_EQ(transport->asked(), (std::vector<std::string>{"https://speech.untrusted.test/v1/models",
                                                          "https://speech.trusted.test/v1/models"}));
  screenshot("settings-transcription-key-checked-again");
}

// A key saved in an earlier run is checked again at the start, never shown as working on the word
// of a check made before: while the check runs the row says so, and then what it found.
TEST_F(KeyRowTest, AKeySavedBeforeIsCheckedAgainAtTheStart) {
  struct Case {
    const char* name;
    std::optional<int> status;  // none: the connection drops without an answer
    bool works;                 // "The key works." shown
    std::optional<tallowmere::L10n::Key> line;
    // Differs from what the row shows when no answer comes: the key is not said to work, yet the
    // settings keep valid, since silence does not disprove the earlier check. Only the 401 changes
    // it, to rejected.
    OpenAIKeyState kept;  // as the settings keep it
  };
  const std::vector<Case> cases{
      {"it still works", 200, true, std::nullopt, OpenAIKeyState::valid},
      {"it was revoked meanwhile", 401, false, tallowmere::L10n::keyNotValid, OpenAIKeyState::rejected},
      {"no answer", std::nullopt, false, tallowmere::L10n::keyNoAnswer, OpenAIKeyState::valid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The key in the keyring and the valid state in the settings are what an earlier run leaves
    // behind, so both are written before the launch.
    ASSERT_TRUE(secretStore->write(base::bytesOf(wholeKey), tallowmere::SecretAccount::openAIKey));
    stored().transcription().setOpenAIKeyState(OpenAIKeyState::valid);
    if (c.status) {
      server.answer({*c.status, {{"Content-Type", "application/json"}}, R"({"data":[]})"});
    } else {
      server.fault(Server::Fault::dropAfterRequest);
    }
    // Taken before the launch, so that only requests made by this start are counted, whatever the
    // server has recorded already.
    const std::size_t asked = server.requests().size();
    launchOnDisk();
    open();
    window->select(SettingsTab::transcription);
    QApplication::processEvents();
    auto* works = find<QLabel>("settings.key.valid");
    // The check may be over before the row is first read, so the words for a running check are
    // compared only while it is still confirming.
    if (model->setup().ownKey().key().confirming) {
      EXPECT_FALSE(works->isVisibleTo(window.get())) << "no word of an earlier run's check";
      EXPECT_EQ(line()->text().toStdString(), words(tallowmere::L10n::keyChecking));
    }
    ASSERT_TRUE(settleUntil([&] { return !model->setup().ownKey().key().confirming; }));
    settle();
    // Opening the window and selecting the tab must not ask again; the one check belongs to the
    // launch.
    EXPECT_EQ(server.requests().size() - asked, 1u) << "one check, made by the start";
    EXPECT_EQ(works->isVisibleTo(window.get()), c.works);
    EXPECT_EQ(line()->isVisibleTo(window.get()), c.line.has_value());
    if (c.line) {
      EXPECT_EQ(line()->text().toStdString(), words(*c.line));
    }
    EXPECT_EQ(stored().transcription().openAIKeyState(), c.kept);
    if (!c.status) screenshot("settings-transcription-key-checked-at-start-no-answer");
  }
}

TEST_F(KeyRowTest, PicturesOfTheTab) {
  // The reply is scripted for the paste further down; the first picture shows the tab with no key
  // entered.
  server.answer({200, {}, "{}"});
  openOnKey();
  EXPECT_EQ(find<QLabel>("settings.key.footnote")->text().toStdString(), words(tallowmere::L10n::keyFootnote))
      << "OpenAI's own address: the key goes only to OpenAI";
  screenshot("settings-transcription");
  paste(wholeKey);
  ASSERT_TRUE(settleUntil([&] { return model->setup().ownKey().key().isSaved(); }));
  screenshot("settings-transcription-key-saved");
}

}  // namespace
}  // namespace settingstest
