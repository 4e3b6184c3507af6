// One-time codes mailed by tallowmere-service, the program, through a mail server the test runs
// on loopback: over TLS, signed in, and never printed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "service/Program/CodeMailer.hpp"
#include "service/tests/ServiceProcess.hpp"
#include "service/tests/SmtpListener.hpp"

namespace tallowmere::service::testing {
namespace {

// Checks code mail at two levels: two tests run the service as a process against a listener
// playing the mail server, and a third calls the message builder directly with no process. The
// fixture gives each process test a fresh folder, where the service and the listener both work. A
// test creates its listener first, because the service's configuration needs the listener's
// address and certificate, then starts the service and compares what the listener received with
// what the process printed. This password is shared so that the tests can search the output for
// it.
constexpr const char* mailPassword = "mail-pass-93f1";

// The code in a message's "Your one-time code is 123456." line; empty without one.
std::string mailedCode(const std::string& message) {
  // The code runs from the end of this phrase to the next full stop: with the phrase at 0, its 22
  // characters and a stop at 28 give 28 - 0 - 22 = 6 digits.
  constexpr std::string_view line = "Your one-time code is ";
  const auto at = message.find(line);
  if (at == std::string::npos) return {};
  const auto end = message.find('.', at);
  return message.substr(at + line.size(), end - at - line.size());
}

class CodeMail : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X's in place with the name it made.
    char pattern[] = "/tmp/tallowmere-mail-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override {
    // The process goes before the folder it runs in is deleted.
    process.reset();
    std::filesystem::remove_all(root);
  }
  // secretMembers is raw JSON set between two commas, so it carries none at either end. An ASSERT
  // that fails here returns from this helper alone, which is why callers check HasFatalFailure
  // afterwards.
  void startWith(const SmtpListener& listener, const std::string& secretMembers) {
    process = std::make_unique<ServiceProcess>(root / "service");
    {
      // The inner block closes the stream, so the password is on file before the mode changes and
      // the service starts.
      std::ofstream password(root / "service" / "smtp.password");
      password << mailPassword << "\n";
    }
    ::chmod((root / "service" / "smtp.password").c_str(), 0600);
    process->configMembers = R"("codes": "smtp", "smtpServer": ")" + listener.address() +
                             R"(", "smtpFrom": "codes@box.example", "smtpUser": "codes", )" + secretMembers +
                             R"(, "smtpCertificate": ")" + listener.certificateFile().string() + R"(")";
    ASSERT_TRUE(process->start()) << process->failure;
  }

  std::filesystem::path root;
  std::unique_ptr<ServiceProcess> process;
};

TEST_F(CodeMail, ACodeIsMailedOverTlsSignedInAndNeverPrinted) {
  SmtpListener listener(root, SmtpListener::Security::tls);
  startWith(listener, R"("smtpPasswordFile": "smtp.password")");
  if (HasFatalFailure()) return;
  const ServiceDevice device{base::UUID::random(), "linux", std::nullopt, std::nullopt, std::nullopt};
  // Kept outside the callback, as the printed output is searched for it later.
  std::string code;
  auto session = process->signUp("ada@example.org", base::bytesOf("ada's secret"), device, base::UUID::random(), [&] {
    const auto mails = listener.mailsAfter(1);
    // With no mail the code is empty and the sign-up fails, instead of indexing an empty list.
    code = mails.empty() ? "" : mailedCode(mails[0].data);
    return code;
  });
  EXPECT_TRUE(session) << "the mailed code signs the account up";

  const auto mails = listener.mailsAfter(1);
  ASSERT_EQ(mails.size(), 1u) << process->lineStartingWith("a one-time code could not be mailed");
  // The NUL is added as a character because a string literal holding one would be cut short there.
  EXPECT_EQ(mails[0].signedInAs, std::string("codes") + '\0' + mailPassword);
  EXPECT_EQ(mails[0].from, "codes@box.example");
  EXPECT_EQ(mails[0].to, std::vector<std::string>{"ada@example.org"});
  // One search across three headers also fixes their order and that nothing stands between them.
  EXPECT_NE(mails[0].data.find("From: codes@box.example\r\nTo: ada@example.org\r\nSubject: Your Tallowmere code\r\n"),
            std::string::npos)
      << mails[0].data;
  EXPECT_NE(mails[0].data.find("to finish signing up"), std::string::npos) << mails[0].data;
  // Searching for an empty code would match at position 0 of any output, so its length is settled
  // first.
  ASSERT_EQ(code.size(), 6u) << mails[0].data;

  ASSERT_EQ(process->stop(), 0);
  const std::string& printed = process->printed();
  EXPECT_NE(printed.find("one-time codes: mailed through " + listener.address() + " from codes@box.example"),
            std::string::npos)
      << printed;
  EXPECT_EQ(printed.find(code), std::string::npos) << printed;
  EXPECT_EQ(printed.find("code for"), std::string::npos) << printed;
  EXPECT_EQ(printed.find(mailPassword), std::string::npos) << printed;
}

TEST_F(CodeMail, AMailServerWithoutTlsIsToldNothing) {
  SmtpListener listener(root, SmtpListener::Security::plainWithoutStartTLS);
  startWith(listener, std::string(R"("smtpPassword": ")") + mailPassword + "\"");
  if (HasFatalFailure()) return;
  auto challenge = process->client().account().signUpStart("ada@example.org");
  // Sign-up start succeeds although the mail fails; the failure shows up in the service's output
  // instead.
  EXPECT_TRUE(challenge) << "the request is answered; the mail is the service's own business";
  // This line proves a mail was attempted; without it, the empty mail list and the loop below
  // would pass even if nothing had been sent.
  const std::string failure = process->lineStartingWith("a one-time code could not be mailed: the mail server: ");
  EXPECT_FALSE(failure.empty());
  EXPECT_TRUE(listener.mailsAfter(1).empty());
  for (const auto& command : listener.commands()) {
    EXPECT_FALSE(command.starts_with("AUTH")) << command;
    EXPECT_FALSE(command.starts_with("MAIL")) << command;
  }
  ASSERT_EQ(process->stop(), 0);
  EXPECT_EQ(process->printed().find(mailPassword), std::string::npos) << process->printed();
}

TEST(CodeMailMessage, AMessageIsMadeOnlyForAddressesThatCanStandInIt) {
  // A fixed moment, so the Date header can be compared exactly.
  const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1'798'761'600));  // 2027-01-01
  struct Case {
    const char* name;
    std::string to;
    bool made;
  } cases[] = {
      {"a plain address", "ada@example.org", true},
      {"a second header after a line end", "ada@example.org\r\nBcc: eve@example.org", false},
      {"a second recipient", "ada@example.org, eve@example.org", false},
      {"an address in angle brackets", "<ada@example.org>", false},
      {"no @", "ada.example.org", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CodeMailer::message("codes@box.example", {c.to, "sign_up", "123456"}, date).has_value(), c.made)
        << c.name;
  const auto message = CodeMailer::message("codes@box.example", {"ada@example.org", "password_reset", "654321"}, date);
  ASSERT_TRUE(message);
  EXPECT_NE(message->find("Date: Fri, 01 Jan 2027 00:00:00 +0000\r\n"), std::string::npos) << *message;
  // The blank line ends the headers, so this also checks that the code's sentence opens the body.
  EXPECT_NE(message->find("\r\n\r\nYour one-time code is 654321.\r\n"), std::string::npos) << *message;
  EXPECT_NE(message->find("to reset your password"), std::string::npos) << *message;
}

}  // namespace
}  // namespace tallowmere::service::testing
