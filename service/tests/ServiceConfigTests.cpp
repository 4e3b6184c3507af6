// service.json as the service reads it, and the private files a key may be kept in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "service/Program/PrivateFile.hpp"
#include "service/Program/ServiceConfig.hpp"
#include "service/tests/ServiceProcess.hpp"

namespace tallowmere::service {
namespace {

TEST(ServiceConfigTest, TheTranscriptionRouteNeedsAnHttpsEndpointAndExactlyOneKey) {
  struct Case {
    const char* name;
    std::string members;
    std::string failure;  // a part of the failure's text; empty: read
  } cases[] = {
      {"no endpoint: not offered", R"("port": 47390)", ""},
      {"an endpoint with its key", R"("transcriptionEndpoint": "https://speech.example/", "transcriptionKey": "sk-1")", ""},
      {"an endpoint with a key file", R"("transcriptionEndpoint": "https://speech.example/v2/", "transcriptionKeyFile": "k")", ""},
      {"an endpoint over plain http", R"("transcriptionEndpoint": "http://speech.example/", "transcriptionKey": "sk-1")",
       "https://"},
      {"an endpoint without its last slash", R"("transcriptionEndpoint": "https://speech.example", "transcriptionKey": "k")",
       "https://"},
      {"a password in the endpoint's address",
       R"("transcriptionEndpoint": "https://owner:pw@speech.example/", "transcriptionKey": "sk-1")", "user name"},
      {"an endpoint without a key", R"("transcriptionEndpoint": "https://speech.example/")", "one of"},
      {"an endpoint with both keys",
       R"("transcriptionEndpoint": "https://speech.example/", "transcriptionKey": "a", "transcriptionKeyFile": "b")", "one of"},
      {"a key without an endpoint", R"("transcriptionKey": "sk-1")", "needs transcriptionEndpoint"},
      {"a key that could end its header line",
       R"("transcriptionEndpoint": "https://speech.example/", "transcriptionKey": "sk-1\r\nX-Evil: 1")", "visible text"},
      {"a negative allowance", R"("transcriptionSecondsPerMonth": -1)", "transcriptionSecondsPerMonth"},
      {"an allowance that is not whole", R"("transcriptionSecondsPerMonth": 1.5)", "transcriptionSecondsPerMonth"},
  };
  for (const auto& c : cases) {
    auto config = readServiceConfig("{" + c.members + "}");
    if (c.failure.empty()) {
      EXPECT_TRUE(config) << c.name << ": " << config.error();
    } else {
      ASSERT_FALSE(config) << c.name;
      EXPECT_NE(config.error().find(c.failure), std::string::npos) << c.name << ": " << config.error();
      EXPECT_EQ(config.error().find("sk-1"), std::string::npos) << c.name << ": a failure never repeats a key";
    }
  }
  auto read = readServiceConfig(
      R"({"transcriptionEndpoint": "https://speech.example/", "transcriptionKeyFile": "owner.key",)"
      R"( "transcriptionCertificate": "/etc/speech.pem", "transcriptionSecondsPerMonth": 3600})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->transcriptionEndpoint, "https://speech.example/");
  EXPECT_EQ(read->transcriptionKeyFile, std::filesystem::path("owner.key"));
  EXPECT_EQ(read->transcriptionCertificate, std::filesystem::path("/etc/speech.pem"));
  EXPECT_EQ(read->transcriptionSecondsPerMonth, 3600);
  EXPECT_EQ(readServiceConfig(defaultServiceConfigText()), ServiceConfig{});
}

class PrivateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-private-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path file(const char* name, const std::string& text, mode_t mode) {
    const auto path = root / name;
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
    return path;
  }
  std::filesystem::path root;
};

TEST_F(PrivateFileTest, AKeyIsReadOnlyFromAPlainFileOfItsOwnersAlone) {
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
  std::filesystem::create_symlink(root / "a", root / "link");
  for (const auto& c : cases) {
    auto read = readPrivateSecret(c.path);
    if (!c.key.empty()) {
      ASSERT_TRUE(read) << c.name << ": " << read.error();
      EXPECT_EQ(*read, c.key) << c.name;
    } else {
      ASSERT_FALSE(read) << c.name;
      EXPECT_NE(read.error().find(c.failure), std::string::npos) << c.name << ": " << read.error();
      EXPECT_EQ(read.error().find("sk-owner"), std::string::npos) << c.name << ": a failure never repeats a key";
    }
  }
  auto linked = readPrivateSecret(root / "link");
  ASSERT_FALSE(linked) << "a link is never followed to the key it names";
  EXPECT_NE(linked.error().find("link"), std::string::npos) << linked.error();
}

TEST_F(PrivateFileTest, TheServiceDoesNotStartWithAKeyInAServiceJsonOthersMayRead) {
  testing::ServiceProcess process(root / "service");
  process.configMembers = R"("transcriptionEndpoint": "https://speech.example/", "transcriptionKey": "sk-owner-6")";
  process.configPrivate = false;
  EXPECT_FALSE(process.start());
  EXPECT_EQ(process.printed().find("sk-owner-6"), std::string::npos);
  // Made private, as the refusal asks, it starts.
  ::chmod((root / "service" / "service.json").c_str(), 0600);
  ASSERT_TRUE(process.start()) << process.failure;
  EXPECT_EQ(process.stop(), 0);
  EXPECT_NE(process.printed().find("transcription: forwarded to https://speech.example/"), std::string::npos)
      << process.printed();
  EXPECT_EQ(process.printed().find("sk-owner-6"), std::string::npos) << process.printed();
}

}  // namespace
}  // namespace tallowmere::service
