#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Diagnostics/CrashCollector.hpp"
#include "core/Diagnostics/CrashPayloadSubscriber.hpp"
#include "core/Diagnostics/CrashReportStore.hpp"
#include "packages/logging/Log.hpp"

extern char** environ;

namespace {

using tallowmere::CrashReport;

struct HelperSymbol {
  std::uint64_t value = 0;
  std::uint64_t size = 0;
};

std::filesystem::path crashHelperProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "crash_helper";
}

std::string commandOutput(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, read);
  return out;
}

// The helper's functions as its symbol table has them: address and size.
std::map<std::string, HelperSymbol> helperSymbols() {
  std::map<std::string, HelperSymbol> symbols;
  std::istringstream lines(commandOutput("nm -S --defined-only '" + crashHelperProgram().string() + "'"));
  // "address size type name"; symbols without a size have three columns and are of no use here.
  for (std::string line; std::getline(lines, line);) {
    std::istringstream columns(line);
    std::string value, size, type, name;
    if (columns >> value >> size >> type >> name)
      symbols[name] = {std::stoull(value, nullptr, 16), std::stoull(size, nullptr, 16)};
  }
  return symbols;
}

// The GNU build id's first 16 bytes, as the report's UUID text.
std::string helperBuildUUID() {
  std::string notes = commandOutput("readelf -n '" + crashHelperProgram().string() + "'");
  auto at = notes.find("Build ID: ");
  if (at == std::string::npos) return "";
  std::string hex = notes.substr(at + 10, 32);
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20, 12);
}

class SilentCrashTestSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

class CrashHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-crash-handler-XXXXXX";
    dataFolder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dataFolder_); }

  std::filesystem::path pending() const { return dataFolder_ / tallowmere::CrashCollector::folderName; }

  // Runs the helper and answers how it ended: the signal that killed it, or -1. With `until`, the
  // helper is killed once `until` holds (checked until it does, for at most a minute).
  int runHelper(const std::string& mode, bool allowed, std::function<bool()> until = nullptr) {
    std::string program = crashHelperProgram().string();
    std::string folder = pending().string();
    std::vector<std::string> arguments = {program, folder, "1204", mode, allowed ? "1" : "0"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    if (until) {
      auto cap = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      while (!until() && std::chrono::steady_clock::now() < cap)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ::kill(child, SIGKILL);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  }

  // The next launch: collects what the helper left.
  std::vector<CrashReport> collect() {
    auto store = std::make_shared<tallowmere::CrashReportStore>(dataFolder_, base::UUID::random());
    auto log = std::make_shared<marlowgate::Log>(
        marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; }, nullptr,
        std::make_shared<SilentCrashTestSystemLog>());
    tallowmere::CrashPayloadSubscriber subscriber({[] { return true; },
                                                   [](const marlowgate::Timestamp& endedAt) {
                                                     tallowmere::CrashReportStripper::Context context;
                                                     context.appVersion = "1.0";
                                                     context.build = "1204";
                                                     context.osVersion = "Linux";
                                                     context.occurredAt = endedAt;
                                                     context.ownBinaryNames = {"crash_helper"};
                                                     return context;
                                                   },
                                                   store, log, nullptr});
    tallowmere::CrashCollector::collect(pending(), "", subscriber);
    return store->waiting();
  }

  std::filesystem::path dataFolder_;
};

TEST_F(CrashHandlerTest, AFaultLeavesAReportWhoseFramesPointIntoTheFaultingFunction) {
  struct Case {
    const char* mode;
    int signal;
    const char* function;
    const char* termination;
  };
  const Case cases[] = {
      {"null", SIGSEGV, "crashHelperReadNull", "Namespace SIGNAL, Code 0xb"},
      {"abort", SIGABRT, "crashHelperAbort", "Namespace SIGNAL, Code 0x6"},
      {"divide", SIGFPE, "crashHelperDivide", "Namespace SIGNAL, Code 0x8"},
  };
  auto symbols = helperSymbols();
  std::string buildUUID = helperBuildUUID();
  ASSERT_FALSE(buildUUID.empty());
  for (const auto& c : cases) {
    ASSERT_TRUE(symbols.contains(c.function)) << c.function;
    EXPECT_EQ(runHelper(c.mode, true), c.signal) << c.mode;
    auto reports = collect();
    ASSERT_EQ(reports.size(), 1u) << c.mode;
    const CrashReport& report = reports[0];
    EXPECT_EQ(report.kind, CrashReport::Kind::crash);
    EXPECT_EQ(report.signal, c.signal) << c.mode;
    EXPECT_EQ(report.terminationReason, c.termination) << c.mode;
    EXPECT_FALSE(report.exceptionType || report.exceptionCode) << c.mode;
    ASSERT_EQ(report.stacks.size(), 1u) << c.mode;
    EXPECT_TRUE(report.stacks[0].attributed);

    // Among the first frames, one of the helper's own lies inside the function that faulted: the
    // faulting instruction itself, or the return address of its call into the C library.
    const auto& frames = report.stacks[0].frames;
    const HelperSymbol& function = symbols.at(c.function);
    bool found = false;
    for (std::size_t i = 0; i < frames.size() && i < 8 && !found; ++i) {
      if (frames[i].binaryName != "crash_helper") continue;
      EXPECT_EQ(frames[i].binaryUUID, buildUUID) << c.mode;
      auto offset = static_cast<std::uint64_t>(frames[i].offset);
      std::uint64_t inside = i == 0 ? offset : offset - 1;
      found = inside >= function.value && inside < function.value + function.size;
    }
    EXPECT_TRUE(found) << c.mode << ": no early frame inside " << c.function;
    EXPECT_TRUE(std::filesystem::is_empty(pending())) << c.mode;
    std::filesystem::remove_all(dataFolder_ / tallowmere::CrashReportStore::folderName);
  }
}

TEST_F(CrashHandlerTest, WithoutConsentACrashWritesNothing) {
  EXPECT_EQ(runHelper("null", false), SIGSEGV);
  ASSERT_TRUE(std::filesystem::exists(pending()));
  for (const auto& entry : std::filesystem::directory_iterator(pending()))
    EXPECT_EQ(std::filesystem::file_size(entry.path()), 0u) << entry.path();
  EXPECT_TRUE(collect().empty());
  EXPECT_TRUE(std::filesystem::is_empty(pending()));
}

// The samples written so far to a hang capture in the folder.
int hangSamplesIn(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.path().filename().string().starts_with("hang-")) continue;
    std::ifstream file(entry.path());
    int samples = 0;
    for (std::string line; std::getline(file, line);) samples += line == "sample";
    return samples;
  }
  return 0;
}

// How many samples passed through the function: the counts of every frame in the tree that names the
// helper at an offset inside it. A busy loop is sampled at several of its instructions, each a frame
// of its own beside the others, so their counts add up; a matching frame's own callees are not
// counted again.
std::int64_t samplesInside(const std::vector<CrashReport::Frame>& frames, const HelperSymbol& function) {
  std::int64_t samples = 0;
  for (const auto& frame : frames) {
    auto offset = static_cast<std::uint64_t>(frame.offset);
    if (frame.binaryName == "crash_helper" && offset >= function.value && offset < function.value + function.size)
      samples += frame.sampleCount.value_or(0);
    else
      samples += samplesInside(frame.subFrames, function);
  }
  return samples;
}

TEST_F(CrashHandlerTest, AHangEndedByAForcedQuitIsReportedAtTheNextLaunch) {
  auto symbols = helperSymbols();
  ASSERT_TRUE(symbols.contains("crashHelperBlock"));
  EXPECT_EQ(runHelper("hang", true, [this] { return hangSamplesIn(pending()) >= 4; }), SIGKILL);
  auto reports = collect();
  ASSERT_EQ(reports.size(), 1u);
  const CrashReport& report = reports[0];
  EXPECT_EQ(report.kind, CrashReport::Kind::hang);
  ASSERT_TRUE(report.hangSeconds);
  EXPECT_GE(*report.hangSeconds, 2.0);
  ASSERT_EQ(report.stacks.size(), 1u);
  EXPECT_TRUE(report.stacks[0].attributed);
  // The kill may cut the last sample short; the others all pass through the blocking function.
  EXPECT_GE(samplesInside(report.stacks[0].frames, symbols.at("crashHelperBlock")), 3);
  EXPECT_TRUE(std::filesystem::is_empty(pending()));
}

}  // namespace
