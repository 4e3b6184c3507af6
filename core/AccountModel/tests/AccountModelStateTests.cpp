// The account model's state: how failures become outcomes, how the model comes back at launch,
// how a session is adopted, and the small texts every operation reads.
#include <gtest/gtest.h>

#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/AccountModel/AccountTexts.hpp"
#include "core/AccountModel/tests/AccountModelFixture.hpp"
#include "core/AccountModel/tests/AccountModelProbe.hpp"
#include "core/Environment/EventContextHolder.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::accounttests;
using StateCase = AccountOutcome::Case;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class AccountModelState : public AccountModelTest {};

TEST_F(AccountModelState, FailuresBecomeOutcomesWithTheirOneLogLine) {
  struct Row {
    const char* name;
    ServiceError error;
    AccountOutcome outcome;
    const char* line;
  };
  // Each refusal carries 30 as its last field, and no row expects to find it in the outcome or in
  // the log line.
  auto refused = [](int status, const char* code) { return ServiceError{ServiceRefused{status, code, 30}}; };
  // The order of the checks shows in the rows with status 429: a wrong code wins over the rate
  // limit, while the rate limit wins over a disabled account and a wrong recovery key. The same
  // "account.disabled" with 403 means disabled. Only the unknown code logs its status.
  const Row rows[] = {
      {"taken address", refused(409, "account.email_taken"), AccountOutcome::of(StateCase::emailTaken),
       "account.email_taken"},
      {"wrong code, even when rate-limited", refused(429, "account.code_wrong"),
       AccountOutcome::of(StateCase::codeWrong), "account.code_wrong"},
      {"rate limit before a disabled account", refused(429, "account.disabled"),
       AccountOutcome::of(StateCase::tooManyAttempts), "account.rate_limited"},
      {"rate limit before a wrong recovery key", refused(429, "keys.recovery_wrong"),
       AccountOutcome::of(StateCase::tooManyAttempts), "account.rate_limited"},
      {"disabled", refused(403, "account.disabled"), AccountOutcome::of(StateCase::disabled), "account.disabled"},
      {"sign-in refused", refused(400, "account.sign_in_refused"), AccountOutcome::of(StateCase::passwordWrong),
       "account.password_wrong"},
      {"wrong recovery key", refused(403, "keys.recovery_wrong"), AccountOutcome::of(StateCase::recoveryKeyWrong),
       "keys.recovery_wrong"},
      {"unknown code", refused(418, "keys.something"), AccountOutcome::of(StateCase::refused),
       "keys.service_refused status=418"},
      {"unreachable", ServiceUnreachable{}, AccountOutcome::of(StateCase::unreachable), "account.unreachable"},
      {"unreadable answer", ServiceBadAnswer{}, AccountOutcome::of(StateCase::unreachable), "account.unreachable"},
  };
  // Needed for its log: `logSource` is empty until a model has been made.
  make();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto before = logged("account").size();
    EXPECT_EQ(outcomeOf(row.error, *logSource), row.outcome);
    auto lines = logged("account");
    // Exactly one line more than before the call. It is an assertion, so `back` is not reached
    // when the line is missing.
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), row.line);
  }
}

// Settings outside the bounds get an outcome and a log line of their own; the other two failures
// end as a plain refusal and must log nothing.
TEST_F(AccountModelState, StretchingFailuresAreRefusedAndOnlyBoundsAreLogged) {
  using Kind = KeyDerivationFailure::Kind;
  struct Row {
    Kind kind;
    AccountOutcome outcome;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {Kind::belowFloor, AccountOutcome::of(StateCase::settingsRefused), {"keys.settings_refused reason=below_floor"}},
      {Kind::aboveCeiling,
       AccountOutcome::of(StateCase::settingsRefused),
       {"keys.settings_refused reason=above_ceiling"}},
      {Kind::unknownAlgorithm, AccountOutcome::of(StateCase::refused), {}},
      {Kind::argon2, AccountOutcome::of(StateCase::refused), {}},
  };
  for (const auto& row : rows) {
    make();
    auto before = logged("account");
    // The -1 is the same in each row and turns up in none of the expected lines.
    EXPECT_EQ(outcomeOf(KeyDerivationFailure{row.kind, -1}, *logSource), row.outcome);
    auto after = logged("account");
    // Cuts off the lines that were there before the call, leaving what it added. Comparing the
    // whole rest means an empty list in a row proves that nothing was logged.
    EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<long>(before.size()), after.end()), row.lines);
  }
}

// Each row stores a session, a key, both or neither, makes a model over them, and then compares
// the model's state with what is still stored.
TEST_F(AccountModelState, LaunchRestoresWhatThisComputerKeeps) {
  TestAccount account("correct horse battery");
  struct Row {
    const char* name;
    std::optional<bool> stale;  // none: no session kept
    bool keyKept;
    bool keyringLocked;
    AccountState state;
    bool keyPresent;
    bool sessionKept;
    std::vector<std::string> lines;
  };
  // A session that is not stale needs its key: when the store answers that there is none, the
  // session is dropped and a line logged. A stale session stays without a key. A locked keyring is
  // a failed read, not a missing key, so the session stays there too, with the key reported as not
  // present.
  const Row rows[] = {
      {"nothing kept", std::nullopt, false, false, AccountState::noAccount(), false, false, {}},
      {"session and key", false, true, false, AccountState::signedInWith(false), true, true, {}},
      {"key vanished", false, false, false, AccountState::noAccount(), false, false, {"keys.missing_on_device"}},
      {"stale without key", true, false, false, AccountState::signedInWith(true), false, true, {}},
      {"keyring locked",
       false,
       false,
       true,
       AccountState::signedInWith(false),
       false,
       true,
       {"storage.secrets_unavailable status=-2"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // New stores for each row, so nothing a former row kept can be restored in this one.
    secrets = std::make_shared<MemorySecretStore>();
    // The locked store refuses writes too, so its row cannot also ask for a kept key.
    keys = row.keyringLocked ? std::shared_ptr<AccountKeyStore>(std::make_shared<LockedKeyStore>())
                             : std::make_shared<FakeKeychainCloud::LocalOnly>();
    if (row.stale) keep(sessionOf(account, *row.stale));
    if (row.keyKept) keepKey(account);
    // Set in each row, with or without a key, so that the check further down has a mark that can
    // disappear.
    items().markKey(account.id);
    // The rows share one folder, so the log file is removed to keep the lines of a former row out
    // of this one's comparison.
    std::filesystem::remove_all(folder / "kept-log.jsonl");
    auto& restored = make();
    EXPECT_EQ(restored.state(), row.state);
    EXPECT_EQ(probeOf(restored).keyPresent(), row.keyPresent);
    EXPECT_EQ(restored.session().has_value(), row.sessionKept);
    // Read from the secret store, not from the model: a dropped session has to be gone from both.
    EXPECT_EQ(items().session().has_value(), row.sessionKept);
    // Only for a session that was kept and then dropped; the row with nothing kept says nothing
    // about its mark.
    if (row.stale && !row.sessionKept) {
      EXPECT_EQ(items().keyMark(), std::nullopt) << "the mark goes with the session";
    }
    // Account lines come first and storage lines after them, so the order in the rows is by
    // category, not by time.
    auto lines = logged("account");
    auto storage = logged("storage");
    lines.insert(lines.end(), storage.begin(), storage.end());
    // Lines about the kept log are not part of what the rows describe, so they are taken out
    // before comparing.
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("storage.kept_log"); });
    EXPECT_EQ(lines, row.lines);
    EXPECT_TRUE(callbacks.empty()) << "restoring calls nothing";
    EXPECT_TRUE(service->calls().empty()) << "restoring sends nothing";
  }
}

TEST_F(AccountModelState, ABuildWithoutAServiceNeitherShowsNorUsesAStoredSessionAndLeavesItInPlace) {
  TestAccount account("correct horse battery");
  keep(sessionOf(account));
  keepKey(account);
  // `client` takes precedence over the scripted service when the environment is built, so it has
  // to be set before `make`.
  client = std::make_shared<NoService>();
  auto& restored = make();
  EXPECT_FALSE(restored.hasService());
  EXPECT_EQ(restored.state(), AccountState::noAccount());
  EXPECT_FALSE(restored.session().has_value());
  EXPECT_FALSE(probeOf(restored).keyPresent());
  // Sync finds no account to run for, even with its switch stored on.
  restored.resumeSync();
  EXPECT_TRUE(callbacks.empty());
  // Another build with a service, on the same data folder and keyring, still finds its account.
  EXPECT_TRUE(items().session().has_value());
  // With `client` empty again, the next `make` uses the scripted service over the same secrets and
  // keys. That the account then comes back shows the first model removed neither.
  client.reset();
  auto& withService = make();
  EXPECT_TRUE(withService.hasService());
  EXPECT_EQ(withService.state(), AccountState::signedInWith(false));
}

TEST_F(AccountModelState, AnUnreadableSessionRestoresSignedOutAndStaysInPlace) {
  // Well-formed JSON with the kind but none of a session's other fields, so the entry is found and
  // yet gives no session.
  ASSERT_TRUE(secrets->write(base::bytesOf("{\"kind\":\"account-session\"}"), SecretAccount::accountSession));
  auto& restored = make();
  EXPECT_EQ(restored.state(), AccountState::noAccount());
  // The arrow goes through the read's own success to the optional inside, which tells whether an
  // entry is still there.
  EXPECT_TRUE(secrets->read(SecretAccount::accountSession)->has_value());
}

TEST_F(AccountModelState, APendingKeyIsRestoredUnlessAReplacementIsUnderWay) {
  TestAccount account("correct horse battery");
  for (bool replacement : {false, true}) {
    SCOPED_TRACE(replacement);
    secrets = std::make_shared<MemorySecretStore>();
    // No session is stored in either round, so a pending key comes back without a signed-in
    // account.
    items().holdPendingRecoveryKey(account.recoveryKey);
    if (replacement) items().markPendingKeyAsReplacement();
    auto& restored = make();
    // Without the mark the key is restored and still needs proof; with it, both answers are false.
    EXPECT_EQ(restored.recoveryKey().pendingRecoveryKey().has_value(), !replacement);
    EXPECT_EQ(restored.recoveryKey().pendingKeyNeedsProof(), !replacement);
  }
}

TEST_F(AccountModelState, AdoptingKeepsTheGivenAtOfTheSameAccountOnly) {
  TestAccount first("correct horse battery");
  TestAccount second("another long passphrase");
  auto kept = sessionOf(first);
  // Only the stored session gets this time. `serviceSession` brings none, so finding it after
  // adopting means it was carried over.
  kept.recoveryKeyGivenAt = marlowgate::Timestamp::inLocalZone(clock->now());
  keep(kept);
  keepKey(first);
  auto& account = make();
  // The id matches the restored session, so the time is kept although both tokens are new.
  account.adopt(serviceSession("access-2", "refresh-2"), first.id, first.email, false, {KeyCopyKind::password});
  EXPECT_EQ(account.session()->recoveryKeyGivenAt, kept.recoveryKeyGivenAt);
  EXPECT_EQ(items().session(), account.session()) << "stored as adopted";
  // Both test accounts have the same address, so only the differing id can make the model drop the
  // time.
  account.adopt(serviceSession("access-3", "refresh-3"), second.id, second.email, false, {});
  EXPECT_EQ(account.session()->recoveryKeyGivenAt, std::nullopt);
}

TEST_F(AccountModelState, AdoptingSetsStateMarkKeyAndTellsTheApplication) {
  TestAccount account("correct horse battery");
  struct Row {
    const char* name;
    bool stale;
    bool syncOn;
    bool keyKept;
    std::vector<std::string> callbacks;
  };
  // With the key here and a current copy, the records open first, then sync starts if switched on,
  // and "signedIn" comes last. If the key is missing or the copy is stale, neither of the first
  // two is heard, even with sync on.
  const Row rows[] = {
      {"open, sync off", false, false, true, {"recordsOpened", "signedIn"}},
      {"open, sync on", false, true, true, {"recordsOpened", "syncOn", "signedIn"}},
      {"open without the key here", false, true, false, {"signedIn"}},
      {"stale", true, true, true, {"signedIn"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    secrets = std::make_shared<MemorySecretStore>();
    keys = std::make_shared<FakeKeychainCloud::LocalOnly>();
    // Set in each row, off as well as on, because the settings store is shared by all of them
    // while the secrets and keys are new.
    settings->setBoolean(row.syncOn, "syncOn");
    if (row.keyKept) keepKey(account);
    auto& model = make();
    // `make` leaves the list as it was, so the words of the former row would otherwise be compared
    // again.
    callbacks.clear();
    model.adopt(serviceSession("a", "r"), account.id, account.email, row.stale, {KeyCopyKind::password});
    EXPECT_EQ(model.state(), AccountState::signedInWith(row.stale));
    EXPECT_EQ(probeOf(model).keyPresent(), row.keyKept);
    // The mark follows staleness, not the key: in the third row it is set although no key is kept
    // here, and in the stale row it is missing although one is.
    EXPECT_EQ(items().keyMark(), row.stale ? std::nullopt : std::optional(account.id));
    // Compared without running the main queue, so the listeners have to be called before `adopt`
    // returns.
    EXPECT_EQ(callbacks, row.callbacks);
    // In the stale row the key is present, yet `accountKey` gives null: both conditions have to
    // hold.
    EXPECT_EQ(model.accountKey() != nullptr, row.keyKept && !row.stale)
        << "no key is handed out while the copy is stale";
  }
}

TEST_F(AccountModelState, EveryAssignedSessionReachesTheEventContext) {
  TestAccount account("correct horse battery");
  keep(sessionOf(account));
  keepKey(account);
  auto& model = make();
  // Looked at through the holder that `make` took from the environment, after each of the three
  // ways a session changes here: restored at launch, ended locally and adopted.
  EXPECT_EQ(context->accountID(), account.id) << "restored";
  model.endLocally();
  EXPECT_EQ(context->accountID(), std::nullopt);
  model.adopt(serviceSession("a", "r"), account.id, account.email, false, {});
  EXPECT_EQ(context->accountID(), account.id);
}

TEST_F(AccountModelState, ObserversHearOfChangesOnly) {
  auto& model = make();
  int told = 0;
  auto watch = model.changeNotifier().observe([&] { ++told; });
  // Runs whatever making the model posted. `told` is not reset afterwards, so a notification from
  // here would also break the expected 0.
  main.drain();
  model.sync().reportSync(SyncStatus{});  // off is already shown
  model.sync().scriptSyncStatus(SyncStatus{});
  // The queue is emptied before looking at the count, so a notification that was posted rather
  // than called directly is counted too.
  main.drain();
  EXPECT_EQ(told, 0);
  model.sync().scriptSyncStatus(SyncStatus{SyncStatus::Waiting{}});
  main.drain();
  // The count runs on from the two reports that changed nothing, so 1 means a single notification
  // for the single change.
  EXPECT_EQ(told, 1);
}

TEST(AccountTexts, NewPasswordsAreCountedAsAPersonSeesThem) {
  struct Row {
    const char* name;
    std::string password;
    std::string again;
    std::optional<AccountOutcome> refusal;
  };
  const std::string twelve = "abcdefghijkl";
  // Length is counted in visible characters. "abcdefghij" with a decomposed accented e is 10 + 1 =
  // 11 characters and is refused, though it has 12 code points and 13 bytes. The canonically equal
  // pair has 12 characters each, in 13 and 14 bytes, and is taken as the same password. Case still
  // counts as a difference.
  const Row rows[] = {
      {"empty", "", "", AccountOutcome::passwordTooShort(0)},
      {"eleven", "abcdefghijk", "abcdefghijk", AccountOutcome::passwordTooShort(11)},
      {"twelve", twelve, twelve, std::nullopt},
      // "é" written as e and a combining accent is one character, and equals the composed letter.
      {"eleven with a decomposed accent", "abcdefghije\xCC\x81", "abcdefghije\xCC\x81",
       AccountOutcome::passwordTooShort(11)},
      {"canonically equal", "abcdefghijk\xC3\xA9", "abcdefghijke\xCC\x81", std::nullopt},
      {"case differs", twelve, "ABCDEFGHIJKL", AccountOutcome::of(StateCase::passwordsDiffer)},
      {"repetition differs", twelve, "abcdefghijkm", AccountOutcome::of(StateCase::passwordsDiffer)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AccountTexts::refusalOfNewPassword(row.password, row.again), row.refusal);
  }
}

TEST(AccountTexts, AddressesLoseSpacesButNotLineBreaks) {
  // Only the ends are trimmed: " zo e " loses two of its three spaces. A line break at the end
  // stays, so it is sent as typed and not silently repaired.
  const std::pair<std::string, std::string> rows[] = {
      {"  zoe@example.org\t", "zoe@example.org"},
      {"\xC2\xA0zoe@example.org\xE2\x80\x83", "zoe@example.org"},  // no-break and em spaces
      {"zoe@example.org\n", "zoe@example.org\n"},
      {" zo e ", "zo e"},
      {"   ", ""},
  };
  for (const auto& [typed, sent] : rows) EXPECT_EQ(AccountTexts::trimmedAddress(typed), sent) << typed;
}

TEST(AccountRecoveryToken, NamesTheAccountItBeginsWith) {
  auto id = base::UUID::random();
  auto lower = id.text();
  // The parameter is an unsigned char because `std::tolower` is undefined for negative values
  // other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // The first part between dots that is not empty decides: leading dots are passed over, but an id
  // behind other text is not searched for. Lower case reads as the same id, and an id without
  // anything after it is enough.
  const std::pair<std::string, std::optional<base::UUID>> rows[] = {
      {id.text() + ".rest.of.it", id},          {lower + ".x", id}, {"..." + id.text() + ".x", id}, {id.text(), id},
      {"not-an-id." + id.text(), std::nullopt}, {"", std::nullopt}, {"....", std::nullopt},
  };
  for (const auto& [token, expected] : rows) EXPECT_EQ(AccountTexts::accountID(token), expected) << token;
}

TEST(WebAddress, OnlyAnHttpsBaseWithAHostIsTaken) {
  // An accepted address comes back exactly as given, with its closing slash if it has one. The
  // scheme is matched in lower case only, a host has to follow it, and a query refuses the whole
  // address.
  const std::pair<std::optional<std::string_view>, std::optional<std::string>> rows[] = {
      {"https://web.example.org", "https://web.example.org"},
      {"https://web.example.org/app/", "https://web.example.org/app/"},
      {"http://web.example.org", std::nullopt},
      {"HTTPS://web.example.org", std::nullopt},
      {"https://", std::nullopt},
      {"https://web.example.org/?a=1", std::nullopt},
      {"ftp://web.example.org", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  // `value_or` gives the row without an address something to print when it fails.
  for (const auto& [given, taken] : rows) EXPECT_EQ(WebAddress::configured(given), taken) << given.value_or("none");
}

TEST(WebAddress, OnesOwnServiceIsTheWebSideAtItsOwnWebPath) {
  // Port and path are kept and "web" is added behind a single slash, so a base with a closing
  // slash and one without give the same address. Plain http, an empty host and a query give
  // nothing.
  const std::pair<std::string_view, std::optional<std::string>> rows[] = {
      {"https://records.example.org", "https://records.example.org/web"},
      {"https://records.example.org/", "https://records.example.org/web"},
      {"https://127.0.0.1:8443/", "https://127.0.0.1:8443/web"},
      {"https://records.example.org/tallowmere/", "https://records.example.org/tallowmere/web"},
      {"http://records.example.org/", std::nullopt},
      {"https:///", std::nullopt},
      {"https://records.example.org/?a=1", std::nullopt},
  };
  for (const auto& [service, web] : rows) EXPECT_EQ(WebAddress::ofOwnService(service), web) << service;
}

TEST(WebAddress, TheFragmentCarriesThePlainCodeAndTheKeyInAddressSafeBase64) {
  // Three such bytes split into 111110 111111 101111 111011, that is 62, 63, 47 and 59: "+/v7" in
  // the standard alphabet, "-_v7" in the address-safe one. Both characters that differ are thus
  // put to the test.
  base::Bytes key(32, 0xfb);  // every six bits 111110 or 111111: "+" and "/" in the standard alphabet
  auto address = WebAddress::handover("https://web.example.org/app", "Ab3._~-x", key);
  ASSERT_TRUE(address);
  auto fragment = address->substr(address->find('#') + 1);
  EXPECT_EQ(address->substr(0, address->find('#')), "https://web.example.org/app/from-linux");
  // The code has 8 characters, one of them a dot, so the key begins at the fixed offset 8 + 1 = 9;
  // looking for the first dot would cut the code itself.
  EXPECT_EQ(fragment.substr(0, 9), "Ab3._~-x.");
  auto keyText = fragment.substr(9);
  // 32 bytes are 256 bits, and at six bits a character that takes 43 characters; padding would add
  // a "=" and make it 44.
  EXPECT_EQ(keyText.size(), 43u);
  EXPECT_EQ(keyText.find_first_of("+/="), std::string::npos);

  // The code goes into the fragment as it is, so one that is empty or holds a space, "#", "/",
  // "%", a line break or a letter outside ASCII is refused, not escaped.
  for (std::string code : {"", "a b", "a#b", "a/b", "a%2F", "caf\xC3\xA9", "a\nb"})
    EXPECT_EQ(WebAddress::handover("https://web.example.org", code, key), std::nullopt) << code;
}

}  // namespace
