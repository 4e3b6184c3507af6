// service.json as the service reads it, and the private files a key may be kept in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "base/HttpsAddress.hpp"
#include "service/Program/PrivateFile.hpp"
#include "service/Program/ServiceConfig.hpp"
#include "service/tests/RawHttps.hpp"
#include "service/tests/ServiceProcess.hpp"

namespace tallowmere::service {
namespace {

// Each case's members make up a whole service.json, so what it leaves out takes its default.
// Reading the configuration does not open a key file: the case with the file "k" is read though
// the test makes no such file.
TEST(ServiceConfigTest, TheTranscriptionRouteNeedsAnHttpsEndpointAndExactlyOneKey) {
  struct Case {
    const char* name;
    std::string members;
    std::string failure;  // a part of the failure's text; empty: read
  } cases[] = {
      {"no endpoint: not offered", R"("port": 47390)", ""},
      {"an endpoint with its key", R"("transcriptionEndpoint": "https://speech.example/", "transcriptionKey": "sk-1")",
       ""},
      {"an endpoint with a key file",
       R"("transcriptionEndpoint": "https://speech.example/v2/", "transcriptionKeyFile": "k")", ""},
      {"an endpoint over plain http",
       R"("transcriptionEndpoint": "http://speech.example/", "transcriptionKey": "sk-1")", "https://"},
      {"an endpoint without its last slash",
       R"("transcriptionEndpoint": "https://speech.example", "transcriptionKey": "k")", "https://"},
      {"a password in the endpoint's address",
       R"("transcriptionEndpoint": "https://owner:pw@speech.example/", "transcriptionKey": "sk-1")", "user name"},
      {"a space in the endpoint's address",
       R"("transcriptionEndpoint": "https://speech.example/v 2/", "transcriptionKey": "sk-1")", "https://"},
      {"an endpoint on port 0", R"("transcriptionEndpoint": "https://speech.example:0/", "transcriptionKey": "sk-1")",
       "https://"},
      {"an endpoint without a key", R"("transcriptionEndpoint": "https://speech.example/")", "one of"},
      {"an endpoint with both keys",
       R"("transcriptionEndpoint": "https://speech.example/", "transcriptionKey": "a", "transcriptionKeyFile": "b")",
       "one of"},
      {"a key without an endpoint", R"("transcriptionKey": "sk-1")", "needs transcriptionEndpoint"},
      {"a key that could end its header line",
       R"("transcriptionEndpoint": "https://speech.example/", "transcriptionKey": "sk-1\r\nX-Evil: 1")",
       "visible text"},
      {"a negative allowance", R"("transcriptionSecondsPerMonth": -1)", "transcriptionSecondsPerMonth"},
      {"an allowance that is not whole", R"("transcriptionSecondsPerMonth": 1.5)", "transcriptionSecondsPerMonth"},
  };
  for (const auto& c : cases) {
    // The members are raw strings, so the backslashes of "sk-1\r\nX-Evil: 1" reach the JSON reader
    // as they stand, and it turns them into a real line end. The key is refused for holding one,
    // not for bad JSON.
    auto config = readServiceConfig("{" + c.members + "}");
    if (c.failure.empty()) {
      EXPECT_TRUE(config) << c.name << ": " << config.error();
    } else {
      ASSERT_FALSE(config) << c.name;
      EXPECT_NE(config.error().find(c.failure), std::string::npos) << c.name << ": " << config.error();
      // This tells something only where the key is sk-1. Keys such as "a" or "k" could turn up in
      // the ordinary words of a failure, so they are not searched for.
      EXPECT_EQ(config.error().find("sk-1"), std::string::npos) << c.name << ": a failure never repeats a key";
    }
  }
  // The two raw strings join into one JSON object that sets every member of the route except a key
  // written in place, which a key file excludes.
  auto read =
      readServiceConfig(R"({"transcriptionEndpoint": "https://speech.example/", "transcriptionKeyFile": "owner.key",)"
                        R"( "transcriptionCertificate": "/etc/speech.pem", "transcriptionSecondsPerMonth": 3600})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->transcriptionEndpoint, "https://speech.example/");
  // The path comes back relative, just as it was written: reading the text does not join it to a
  // data folder.
  EXPECT_EQ(read->transcriptionKeyFile, std::filesystem::path("owner.key"));
  EXPECT_EQ(read->transcriptionCertificate, std::filesystem::path("/etc/speech.pem"));
  EXPECT_EQ(read->transcriptionSecondsPerMonth, 3600);
  // The default text and the defaults of ServiceConfig have to agree, so a default changed in one
  // must be changed in the other. A refused text fails here too, as an expected that holds an
  // error equals no value.
  EXPECT_EQ(readServiceConfig(defaultServiceConfigText()), ServiceConfig{});
}

// The address given to clients is held to the rule by which they take a storage address.
TEST(ServiceConfigTest, TheAddressForClientsIsAnHttpsAddressEndingInASlash) {
  // Each refused address breaks the rule in one place: no last slash, plain http, a user name, a
  // port above 65535, a space, or no host at all.
  struct Case {
    const char* address;
    bool taken;
  } cases[] = {
      {"https://service.example/", true},
      {"https://10.0.0.2:47390/", true},
      {"https://[fd00::2]:47390/", true},
      {"https://service.example", false},
      {"http://service.example/", false},
      {"https://owner@service.example/", false},
      {"https://service.example:70000/", false},
      {"https://service example/", false},
      {"https:///", false},
  };
  for (const auto& c : cases) {
    // The address is put into the JSON unescaped, so a case here cannot hold a quote or a
    // backslash.
    auto config = readServiceConfig(std::string(R"({"address": ")") + c.address + R"("})");
    EXPECT_EQ(config.has_value(), c.taken) << c.address;
    if (config) {
      // An address that is taken is handed on unchanged, its port and the brackets of an IPv6 host
      // included.
      EXPECT_EQ(config->clientAddress(), c.address);
    } else {
      EXPECT_NE(config.error().find("address must"), std::string::npos) << config.error();
    }
  }
}

// How long uploads stay open and each account's quota: whole numbers in their ranges, a day and no
// quota when left out.
TEST(ServiceConfigTest, UploadsLastADayAndNoQuotaBoundsAnAccountUnlessTold) {
  auto defaults = readServiceConfig("{}");
  ASSERT_TRUE(defaults);
  // 86,400 seconds is 24 * 60 * 60, one day.
  EXPECT_EQ(defaults->uploadLifetimeSeconds, 86'400);
  EXPECT_EQ(defaults->storageQuotaBytes, std::nullopt);
  // The cases stand on the edges of the ranges: a lifetime of 1 and of 2,592,000 seconds (30 days)
  // is read, 0 and 2,592,001 are refused. The quota of 10,737,418,240 bytes (10 * 1024 * 1024 *
  // 1024) does not fit 32 bits, so it also shows that the value is kept in 64. Where a refusal is
  // named, the lifetime and the quota are not compared.
  struct Case {
    const char* members;
    std::int64_t lifetime;              // when read
    std::optional<std::int64_t> quota;  // when read
    const char* refusal;                // the member named, when refused
  } cases[] = {
      {R"("uploadLifetimeSeconds": 1)", 1, std::nullopt, nullptr},
      {R"("uploadLifetimeSeconds": 2592000, "storageQuotaBytes": 1)", 2'592'000, 1, nullptr},
      {R"("storageQuotaBytes": 10737418240)", 86'400, 10'737'418'240, nullptr},
      {R"("uploadLifetimeSeconds": 0)", 0, std::nullopt, "uploadLifetimeSeconds"},
      {R"("uploadLifetimeSeconds": 2592001)", 0, std::nullopt, "uploadLifetimeSeconds"},
      {R"("uploadLifetimeSeconds": "a day")", 0, std::nullopt, "uploadLifetimeSeconds"},
      {R"("storageQuotaBytes": 0)", 0, std::nullopt, "storageQuotaBytes"},
      {R"("storageQuotaBytes": -5)", 0, std::nullopt, "storageQuotaBytes"},
      {R"("storageQuotaBytes": 1.5)", 0, std::nullopt, "storageQuotaBytes"},
  };
  for (const auto& c : cases) {
    auto config = readServiceConfig(std::string("{") + c.members + "}");
    // This has to end the test on a mismatch: a case without a refusal that was refused would go
    // on to search the failure for a null text.
    ASSERT_EQ(config.has_value(), c.refusal == nullptr) << c.members;
    if (config) {
      EXPECT_EQ(config->uploadLifetimeSeconds, c.lifetime) << c.members;
      EXPECT_EQ(config->storageQuotaBytes, c.quota) << c.members;
    } else {
      EXPECT_NE(config.error().find(c.refusal), std::string::npos) << config.error();
    }
  }
}

// The host is an IPv4 address the front can listen on, refused as service.json is read otherwise
// (not once the program has started); without an address of its own the clients are given the
// host and port, which pass the rule by which they take an address.
TEST(ServiceConfigTest, TheHostIsAnIPv4AddressToListenOn) {
  // The failures tell apart a name, an IPv6 address, an address with a port, and anything else
  // that is not four numbers in range. "127.1" is among the last, though some system calls take it
  // as a short form of 127.0.0.1.
  struct Case {
    const char* host;
    std::string failure;  // a part of the failure's text; empty: read
  } cases[] = {
      {"127.0.0.1", ""},
      {"0.0.0.0", ""},
      {"192.168.1.20", ""},
      {"service.example", "host is a name"},
      {"localhost", "host is a name"},
      {"::1", "host is an IPv6 address"},
      {"[fd00::5]", "host is an IPv6 address"},
      {"127.0.0.1:8443", "carries a port"},
      {"256.0.0.1", "host is not an address"},
      {"127.1", "host is not an address"},
      {"127.0.0.1 ", "host is not an address"},
      {"10.0.0.0/8", "host is not an address"},
      {"", "host must be a text"},
  };
  for (const auto& c : cases) {
    auto config = readServiceConfig(std::string(R"({"host": ")") + c.host + R"(", "port": 8443})");
    if (c.failure.empty()) {
      ASSERT_TRUE(config) << c.host << ": " << config.error();
      EXPECT_EQ(config->clientAddress(), std::string("https://") + c.host + ":8443/");
      EXPECT_TRUE(base::isHttpsAddress(config->clientAddress())) << config->clientAddress();
    } else {
      ASSERT_FALSE(config) << c.host;
      EXPECT_NE(config.error().find(c.failure), std::string::npos) << c.host << ": " << config.error();
    }
  }
}

TEST(ServiceConfigTest, CodesGoToTheLogOrThroughAMailServerOverTls) {
  // A complete set of members for a mail server. The cases append to it with a leading comma, so
  // each differs from a configuration that is read by just the members it adds.
  const std::string mail =
      R"("codes": "smtp", "smtpServer": "smtps://mail.example:465", "smtpFrom": "codes@box.example")";
  struct Case {
    const char* name;
    std::string members;
    std::string failure;  // a part of the failure's text; empty: read
  } cases[] = {
      {"the log", R"("codes": "log")", ""},
      {"a mail server taking mail without signing in", mail, ""},
      {"signed in with a password file", mail + R"(, "smtpUser": "codes", "smtpPasswordFile": "p")", ""},
      {"STARTTLS", R"("codes": "smtp", "smtpServer": "smtp://mail.example:587/", "smtpFrom": "c@box.example")", ""},
      {"somewhere else", R"("codes": "pigeon")", "codes must be"},
      {"a mail server for codes that go to the log", R"("smtpServer": "smtps://mail.example")", "need codes"},
      {"no mail server", R"("codes": "smtp", "smtpFrom": "codes@box.example")", "smtpServer"},
      {"a mail server over http", R"("codes": "smtp", "smtpServer": "https://mail.example", "smtpFrom": "c@b.example")",
       "smtpServer"},
      {"a user name in the server's address",
       R"("codes": "smtp", "smtpServer": "smtps://me:pw@mail.example", "smtpFrom": "c@b.example")", "smtpServer"},
      {"no sender", R"("codes": "smtp", "smtpServer": "smtps://mail.example")", "smtpFrom"},
      {"a user without a password", mail + R"(, "smtpUser": "codes")", "smtpUser needs"},
      {"a password without a user", mail + R"(, "smtpPassword": "pw")", "smtpUser needs"},
      {"both passwords", mail + R"(, "smtpUser": "codes", "smtpPassword": "pw", "smtpPasswordFile": "p")",
       "smtpUser needs"},
  };
  for (const auto& c : cases) {
    auto config = readServiceConfig("{" + c.members + "}");
    if (c.failure.empty()) {
      EXPECT_TRUE(config) << c.name << ": " << config.error();
    } else {
      ASSERT_FALSE(config) << c.name;
      EXPECT_NE(config.error().find(c.failure), std::string::npos) << c.name << ": " << config.error();
    }
  }
}

TEST(ServiceConfigTest, LimitsAreWholeNumbersWithinTheirRanges) {
  // A limit is refused when its name is unknown, its type is wrong or its number is out of range,
  // and the failure names it. The storage body of 4,294,967,296 is 2 to the power 32, a value that
  // would wrap to 0 if it were cut to 32 bits. The first case is read again below, so it has to
  // stay first and go on naming every limit.
  struct Case {
    const char* name;
    std::string limits;
    std::string failure;  // a part of the failure's text; empty: read
  } cases[] = {
      {"every limit",
       R"({"headBytes": 8192, "jsonBodyBytes": 65536, "storageBodyBytes": 1048576,)"
       R"( "reportBodyBytes": 2097152, "transcriptionBodyBytes": 4194304, "connections": 20,)"
       R"( "connectionsPerAddress": 4, "idleSeconds": 30, "headSeconds": 10,)"
       R"( "leastBodyBytesPerSecond": 1024})",
       ""},
      {"none", "{}", ""},
      {"not an object", "12", "limits must be an object"},
      {"a name it does not have", R"({"bodyBytes": 65536})", "no member bodyBytes"},
      {"a head too small to hold a request", R"({"headBytes": 100})", "limits.headBytes"},
      {"a storage body too large", R"({"storageBodyBytes": 4294967296})", "limits.storageBodyBytes"},
      {"no connections", R"({"connections": 0})", "limits.connections"},
      {"a text", R"({"idleSeconds": "60"})", "limits.idleSeconds"},
      {"more from one address than in all", R"({"connections": 4, "connectionsPerAddress": 5})", "above"},
  };
  for (const auto& c : cases) {
    auto config = readServiceConfig(R"({"limits": )" + c.limits + "}");
    if (c.failure.empty()) {
      EXPECT_TRUE(config) << c.name << ": " << config.error();
    } else {
      ASSERT_FALSE(config) << c.name;
      EXPECT_NE(config.error().find(c.failure), std::string::npos) << c.name << ": " << config.error();
    }
  }
  // The loop has shown only that these limits are read; here each must also land in its own bound.
  const auto every = readServiceConfig(std::string(R"({"limits": )") + cases[0].limits + "}");
  ASSERT_TRUE(every);
  platform::BoundedFrontBounds expected;
  // The five sizes follow the order of the structure's fields: head, JSON body, storage body,
  // report body, transcription body. They all differ, so two fields swapped would be noticed.
  expected.request = {8192, 65536, 1048576, 2097152, 4194304};
  expected.mostConnections = 20;
  expected.connectionsPerAddress = 4;
  expected.idle = std::chrono::seconds(30);
  expected.head = std::chrono::seconds(10);
  expected.leastBodyBytesPerSecond = 1024;
  EXPECT_EQ(every->limits, expected);
  // An object without limits leaves every bound at its default.
  EXPECT_EQ(readServiceConfig("{}")->limits, platform::BoundedFrontBounds{});
  // A total below the default share of one address lowers that share with it, rather than refusing.
  const auto few = readServiceConfig(R"({"limits": {"connections": 20}})");
  ASSERT_TRUE(few) << few.error();
  // With 20 connections in all and no share given, one address may hold all 20. A share that is
  // written out is not lowered like this: 5 of 4 is refused above.
  EXPECT_EQ(few->limits.connectionsPerAddress, 20u);
}

// Runs the real program, to show that limits read from service.json reach the front that answers
// requests.
TEST(ServiceConfigTest, TheFrontTakesNoMoreThanTheLimitsSay) {
  // mkdtemp writes the folder's name over the X's, so the pattern has to be an array that can be
  // changed, not a pointer to a literal.
  char pattern[] = "/tmp/tallowmere-limits-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern;
  testing::ServiceProcess process(root / "service");
  // service.json is written when the first start chooses a port, so the members have to be set
  // before it.
  process.configMembers = R"("limits": {"headBytes": 4096, "jsonBodyBytes": 65536})";
  ASSERT_TRUE(process.start()) << process.failure;
  // The body is sent only when it is within the limit: one past it is refused on its declared
  // length alone, and a body still being written then would meet a closed connection.
  const auto post = [&](const std::string& headers, std::size_t bodyBytes, bool sendsBody) {
    // The text around the a's adds 25 bytes: 100 makes a body of 125 bytes, and 70,000 one of
    // 70,025, past the limit of 65,536.
    const std::string body = "{\"email\": \"" + std::string(bodyBytes, 'a') + "@example.org\"}";
    // Content-Length gives the size of the whole body even when the body is held back, which is
    // what lets a refusal rest on the declared length.
    return testing::rawHttps(process.port(),
                             "POST /v1/sign-up/start HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
                                 "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\n\r\n" + (sendsBody ? body : ""));
  };
  // Under the limits the request is read and judged by its rule; past them it is refused unread.
  const auto small = post("", 100, true);
  // A post that got no answer ends the test here, before its status is read.
  ASSERT_TRUE(small);
  EXPECT_EQ(small->status, 200);
  const auto large = post("", 70'000, false);
  ASSERT_TRUE(large);
  EXPECT_EQ(*large, (testing::RawAnswer{413, R"({"code":"request.too_large"})"}));
  // One header of over 5,000 bytes passes the 4,096 allowed for the head, while the declared body
  // of 125 bytes is well within its own limit, so only the head can be the reason for the refusal.
  const auto longHead = post("X-Long: " + std::string(5000, 'h') + "\r\n", 100, false);
  ASSERT_TRUE(longHead);
  EXPECT_EQ(longHead->status, 431);
  // stop() sends SIGTERM and waits for the program to end, so the folder is removed below with no
  // service still using it. It gives -1 when the program was ended by a signal.
  EXPECT_EQ(process.stop(), 0);
  std::filesystem::remove_all(root);
}

// Gives each test a new folder under /tmp and removes it with all it holds afterwards, so files of
// the same name in two tests do not meet.
class PrivateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-private-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // Writes a file and then gives it exactly the mode asked for, whatever the umask is. The stream
  // is a temporary, closed at the end of its statement, so the text is on file before the mode
  // changes; with 0400 set first, an ordinary owner could not open the file for writing.
  std::filesystem::path file(const char* name, const std::string& text, mode_t mode) {
    const auto path = root / name;
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
    return path;
  }
  std::filesystem::path root;
};

TEST_F(PrivateFileTest, AKeyIsReadOnlyFromAPlainFileOfItsOwnersAlone) {
  // One line end at the end of the file is dropped: "sk-owner-1\n" gives "sk-owner-1", and a file
  // of just "\n" counts as empty. A line end inside the text stays and has the key refused, as it
  // could begin another header line.
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::string key;      // read; empty: refused
    std::string failure;  // a part of the failure's text
  } cases[] = {
      {"0600, with its line end", file("a", "sk-owner-1\n", 0600), "sk-owner-1", ""},
      {"0400", file("b", "sk-owner-2", 0400), "sk-owner-2", ""},
      {"readable by the group", file("c", "sk-owner-3\n", 0640), "", "0600"},
      {"readable by all", file("d", "sk-owner-4\n", 0644), "", "0600"},
      {"empty", file("e", "\n", 0600), "", "empty"},
      {"two lines", file("f", "sk-owner-5\nX-Evil: 1\n", 0600), "", "visible text"},
      {"a folder", root, "", "plain file"},
      {"missing", root / "none", "", "cannot be opened"},
  };
  // The link leads to the file of the first case, which is read when named directly, so being a
  // link is the only reason left to refuse it.
  std::filesystem::create_symlink(root / "a", root / "link");
  for (const auto& c : cases) {
    auto read = readPrivateSecret(c.path);
    if (!c.key.empty()) {
      ASSERT_TRUE(read) << c.name << ": " << read.error();
      EXPECT_EQ(*read, c.key) << c.name;
    } else {
      ASSERT_FALSE(read) << c.name;
      EXPECT_NE(read.error().find(c.failure), std::string::npos) << c.name << ": " << read.error();
      // Every key written by these cases begins with sk-owner, so one search serves them all.
      EXPECT_EQ(read.error().find("sk-owner"), std::string::npos) << c.name << ": a failure never repeats a key";
    }
  }
  auto linked = readPrivateSecret(root / "link");
  ASSERT_FALSE(linked) << "a link is never followed to the key it names";
  EXPECT_NE(linked.error().find("link"), std::string::npos) << linked.error();
}

// The rule for key files holds for service.json too once a key stands in it. The test starts the
// same service twice, with nothing changed between but the file's mode.
TEST_F(PrivateFileTest, TheServiceDoesNotStartWithAKeyInAServiceJsonOthersMayRead) {
  testing::ServiceProcess process(root / "service");
  process.configMembers = R"("transcriptionEndpoint": "https://speech.example/", "transcriptionKey": "sk-owner-6")";
  // The first start then writes service.json with mode 0644 in place of 0600.
  process.configPrivate = false;
  // The program ends without the line that says it serves. The port is still free afterwards, so
  // start() takes this for a refused configuration and gives up without trying other ports.
  EXPECT_FALSE(process.start());
  EXPECT_EQ(process.printed().find("sk-owner-6"), std::string::npos);
  // Made private, as the refusal asks, it starts.
  ::chmod((root / "service" / "service.json").c_str(), 0600);
  // The port is kept from the first start, so service.json is not written again; writing it would
  // bring back mode 0644 and the refusal with it.
  ASSERT_TRUE(process.start()) << process.failure;
  // Stopping comes before the search, because start() returns at the line that says the service
  // serves, and stop() reads whatever was printed after it.
  EXPECT_EQ(process.stop(), 0);
  EXPECT_NE(process.printed().find("transcription: forwarded to https://speech.example/"), std::string::npos)
      << process.printed();
  // What is printed adds up over both starts, so this covers the refused start and the one that
  // served.
  EXPECT_EQ(process.printed().find("sk-owner-6"), std::string::npos) << process.printed();
}

}  // namespace
}  // namespace tallowmere::service
