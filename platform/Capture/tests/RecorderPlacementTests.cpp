// A recorder whose process stands still for longer than the sound server keeps its audio: the
// audio the server dropped becomes zeros where it was lost, and everything the server kept, before
// and after the loss, lies at its own time in the track.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/MonotonicSeconds.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Capture/ChunkRing.hpp"
#include "core/Capture/TrackWriter.hpp"
#include "platform/Capture/PulseRecorder.hpp"
#include "platform/Capture/tests/PulseServer.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::platform {
namespace {

constexpr int placementRate = 48'000;
// What the recorder asks the server to keep: far less than the stop, so the server drops audio.
constexpr double placementKeptSeconds = 1.5;
constexpr double placementStopSeconds = 4;
constexpr std::size_t placementBlock = placementRate / 100;  // 10 ms
// How far from its own time a kept piece may lie.
constexpr std::size_t placementTolerance = placementRate * 30 / 1000;

// Seeded noise: no stretch of it resembles another, so a piece of the track matches it in one
// place only.
std::vector<std::int16_t> placementNoise(double seconds) {
  std::vector<std::int16_t> samples(std::size_t(seconds * placementRate));
  std::uint32_t state = 20261230;
  for (auto& sample : samples) {
    state = state * 1664525u + 1013904223u;
    sample = std::int16_t(int(state >> 16) % 20001 - 10000);
  }
  return samples;
}

// A 16-bit stereo WAV file of `mono` on both channels.
void writePlacementWave(const std::filesystem::path& path, const std::vector<std::int16_t>& mono) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = std::uint32_t(mono.size() * 4);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(placementRate);
  u32(placementRate * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (std::int16_t s : mono) {
    u16(std::uint16_t(s));
    u16(std::uint16_t(s));
  }
}

std::vector<std::int16_t> placementTrack(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples;
  for (std::size_t at = std::size_t(CAFWriter::headerSize); at + 1 < bytes.size(); at += 2)
    samples.push_back(
        std::int16_t(std::uint16_t(std::uint8_t(bytes[at])) | std::uint16_t(std::uint8_t(bytes[at + 1])) << 8));
  return samples;
}

// The recorder's process: the output's monitor into a track through a ring, chunks placed by their
// host time less the start as the recording session places them, until its standard input closes.
// The sound-server library refuses a forked child, so the test runs this test executable anew.
TEST(RecorderPlacementChild, RecordsUntilItsInputCloses) {
  const char* trackPath = std::getenv("TALLOWMERE_PLACEMENT_TRACK");
  if (!trackPath) GTEST_SKIP() << "the recorder's process of RecorderPlacementTest, started by it";
  auto ring =
      std::make_shared<ChunkRing>(ChunkRing::sessionSlots, ChunkRing::sessionFramesPerSlot, ChunkRing::sessionFrames);
  PulseRecorder::Options options;
  options.device = "tallowmere_test.monitor";
  options.maxFrames = int(ChunkRing::sessionFramesPerSlot);
  options.keptSeconds = placementKeptSeconds;
  options.push = [ring](double host, double rate, std::span<const float> samples) {
    return ring->push(host, rate, samples);
  };
  options.lost = [ring](double seconds) { ring->noteLost(seconds); };
  // Taken before the stream starts, as the session takes its own: the stream's first audio may be
  // read before `start` returns.
  const double start = base::monotonicSeconds();
  auto recorder = PulseRecorder::start(std::move(options));
  ASSERT_TRUE(recorder.has_value()) << recorder.error();
  auto writer = TrackWriter::create(RecordingDetails::Source::system, trackPath, (*recorder)->sampleRate());
  ASSERT_TRUE(writer.has_value());
  double lost = 0;
  auto drain = [&] {
    if (const double seconds = ring->takeLostSeconds(); seconds > 0) {
      (*writer)->lostAudio = true;
      lost += seconds;
    }
    while (auto chunk = ring->pop()) ASSERT_TRUE((*writer)->write(*chunk, chunk->hostSeconds - start).has_value());
  };
  std::ofstream(std::string(trackPath) + ".ready") << (*recorder)->keptSecondsGranted();
  for (;;) {
    pollfd told{0, POLLIN, 0};
    const int polled = ::poll(&told, 1, 50);
    drain();
    if (polled != 0) break;
  }
  recorder->reset();
  drain();
  ASSERT_TRUE((*writer)->finish().has_value());
  std::ofstream(std::string(trackPath) + ".lost") << lost;
}

// A recorder's process, its standard input a pipe whose closing tells it to finish.
class PlacementRecorder {
 public:
  explicit PlacementRecorder(const std::filesystem::path& track) : track_(track) {
    int stop[2];
    if (::pipe(stop) != 0) return;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> environment;
    // Without this run's sharding, repeats or output settings, which would leave the child out.
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).substr(0, 6) != "GTEST_") environment.emplace_back(*e);
    environment.push_back("TALLOWMERE_PLACEMENT_TRACK=" + track.string());
    std::vector<std::string> arguments{self, "--gtest_filter=RecorderPlacementChild.*", "--gtest_repeat=1"};
    std::vector<char*> argv, envp;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stop[0], 0);
    posix_spawn_file_actions_addclose(&actions, stop[1]);
    log_ = track.string() + ".log";
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (::posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(stop[0]);
    input_ = stop[1];
  }
  ~PlacementRecorder() {
    if (pid_ > 0) {
      ::kill(pid_, SIGCONT);
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) ::close(input_);
  }

  // Whether its process was started at all (not, for one, when this test's program file has been
  // replaced since it started).
  bool started() const { return pid_ > 0; }
  // Whether the recorder runs and has its stream; false once it ended without.
  bool ready() {
    testsupport::eventually([&] { return exists(".ready") || ::waitpid(pid_, nullptr, WNOHANG) != 0; });
    return exists(".ready");
  }
  void stop() const { ::kill(pid_, SIGSTOP); }
  void resume() const { ::kill(pid_, SIGCONT); }
  // Tells it to finish and answers its exit status (-1 when it had to be killed).
  int finish() {
    ::close(input_);
    input_ = -1;
    int status = 0;
    const bool ended = testsupport::eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::int64_t framesWritten() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(track_, error);
    return error ? 0 : (std::int64_t(size) - CAFWriter::headerSize) / 2;
  }
  // The first frame of the track that is not silent, once there is one.
  std::optional<std::int64_t> firstSound() {
    std::ifstream in(track_, std::ios::binary);
    in.seekg(std::streamoff(CAFWriter::headerSize + 2 * scanned_));
    std::int16_t sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), 2)) {
      if (sample != 0) return scanned_;
      ++scanned_;
    }
    return std::nullopt;
  }
  double read(const char* suffix) const {
    std::ifstream in(track_.string() + suffix);
    double value = -1;
    in >> value;
    return value;
  }
  std::string log() const {
    std::ifstream in(log_);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  bool exists(const char* suffix) const { return std::filesystem::exists(track_.string() + suffix); }

  std::filesystem::path track_;
  std::string log_;
  pid_t pid_ = -1;
  int input_ = -1;
  std::int64_t scanned_ = 0;  // frames of the track known to be silent
};

// What each 10 ms of the track holds, against the signal laid on the track from `origin` on.
struct Placement {
  std::size_t blocks = 0;      // blocks of the track within the signal's span
  std::size_t zeros = 0;       // blocks of zeros
  std::size_t kept = 0;        // blocks of the signal, each within the tolerance of its own time
  std::size_t worstShift = 0;  // frames from its own time, at most, of a kept block
  std::size_t zeroRuns = 0;
  std::string zeroRunsSeen;            // as "1.23 s for 0.45 s, …"
  std::size_t edges = 0;               // blocks where zeros give way to the signal or the signal to zeros
  std::vector<std::string> misplaced;  // blocks that are neither, as "at 1.23 s"
};

// Where `block` (a piece of the track that belongs at signal frame `at`) matches the signal
// within one 16-bit step, searching up to the tolerance either side; nothing when it does not.
std::optional<std::size_t> shiftOf(const std::int16_t* block, const std::vector<std::int16_t>& signal, std::size_t at,
                                   std::size_t length = placementBlock) {
  auto matches = [&](std::size_t from) {
    if (from + length > signal.size()) return false;
    for (std::size_t i = 0; i < length; ++i)
      if (std::abs(int(block[i]) - int(signal[from + i])) > 1) return false;
    return true;
  };
  for (std::size_t shift = 0; shift <= placementTolerance; ++shift) {
    if (matches(at + shift)) return shift;
    if (shift <= at && matches(at - shift)) return shift;
  }
  return std::nullopt;
}

// From the first whole block of the signal the track holds (`from`, a frame of the signal) on.
// A block where zeros give way to the signal, or the signal to zeros: the signal's part of it in
// its own place.
bool edgeInPlace(const std::int16_t* block, const std::vector<std::int16_t>& signal, std::size_t at) {
  std::size_t from = 0, to = placementBlock;
  while (from < to && block[from] == 0) ++from;
  while (to > from && block[to - 1] == 0) --to;
  if (from == 0 && to == placementBlock) return false;
  return to - from < 16 || shiftOf(block + from, signal, at + from, to - from).has_value();
}

Placement place(const std::vector<std::int16_t>& track, const std::vector<std::int16_t>& signal, std::size_t origin,
                std::size_t from) {
  Placement placement;
  bool inZeros = false;
  std::size_t runStart = 0;
  // The last block is left out: a track whose time lies a few frames late holds the signal's end
  // there with a few frames of zeros after it.
  for (std::size_t at = (from + placementBlock - 1) / placementBlock * placementBlock;
       at + 2 * placementBlock <= signal.size() && origin + at + placementBlock <= track.size(); at += placementBlock) {
    ++placement.blocks;
    const std::int16_t* block = track.data() + origin + at;
    bool zeros = true;
    for (std::size_t i = 0; i < placementBlock && zeros; ++i) zeros = block[i] == 0;
    if (zeros) {
      ++placement.zeros;
      if (!inZeros) {
        ++placement.zeroRuns;
        runStart = at;
      }
      inZeros = true;
      continue;
    }
    if (inZeros)
      placement.zeroRunsSeen += std::to_string(double(runStart) / placementRate) + " s for " +
                                std::to_string(double(at - runStart) / placementRate) + " s; ";
    inZeros = false;
    if (const auto shift = shiftOf(block, signal, at)) {
      ++placement.kept;
      placement.worstShift = std::max(placement.worstShift, *shift);
    } else if (edgeInPlace(block, signal, at)) {
      ++placement.edges;
    } else {
      std::ostringstream where;
      where << "at " << double(at) / placementRate << " s";
      placement.misplaced.push_back(where.str());
    }
  }
  return placement;
}

TEST(RecorderPlacementTest, AStopLongerThanTheServerKeepsLeavesZerosWhereAudioWasLostAndTheRestInPlace) {
  testing::PulseServer pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.log();
  char pattern[] = "/tmp/tallowmere-placement-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  struct Removal {
    std::filesystem::path folder;
    ~Removal() { std::filesystem::remove_all(folder); }
  } removal{folder};
  const double signalSeconds = 9;
  const auto signal = placementNoise(signalSeconds);
  writePlacementWave(folder / "signal.wav", signal);
  // The server plays the signal from its own memory: no player of ours can fall behind.
  ASSERT_TRUE(pulse.control("upload-sample " + (folder / "signal.wav").string() + " signal"));

  const auto trackPath = folder / "system.caf";
  PlacementRecorder recorder(trackPath);
  ASSERT_TRUE(recorder.started());
  ASSERT_TRUE(recorder.ready()) << recorder.log();
  const double kept = recorder.read(".ready");
  ASSERT_LT(kept, placementStopSeconds / 2) << "the server keeps the whole stop";

  // The signal plays into a stream that has run for a second, so that its time is tied.
  ASSERT_TRUE(testsupport::eventually([&] { return recorder.framesWritten() >= placementRate; })) << recorder.log();
  ASSERT_TRUE(pulse.control("play-sample signal tallowmere_test"));
  // An output plays a new stream from its next block on, which may be seconds away: the stop
  // comes once the recorder has written the signal's first second.
  std::optional<std::int64_t> sounded;
  ASSERT_TRUE(testsupport::eventually([&] {
    sounded = recorder.firstSound();
    return sounded && recorder.framesWritten() >= *sounded + placementRate;
  })) << recorder.log();
  recorder.stop();
  std::this_thread::sleep_for(std::chrono::duration<double>(placementStopSeconds));
  recorder.resume();
  // The track holds the whole signal, and a little more, once the recorder has caught up.
  const std::int64_t due = *sounded + std::int64_t(signal.size()) + placementRate / 5;
  ASSERT_TRUE(testsupport::eventually([&] { return recorder.framesWritten() >= due; })) << recorder.log();
  ASSERT_EQ(recorder.finish(), 0) << recorder.log();

  const auto track = placementTrack(trackPath);
  // The null output's silence before the signal is all zeros; the signal is found by its samples
  // (the monitor may leave out the first block of a stream that starts while the output runs).
  std::size_t first = 0;
  while (first < track.size() && track[first] == 0) ++first;
  ASSERT_LT(first + placementBlock, track.size()) << "nothing was recorded";
  std::size_t begun = 0;
  auto beginsAt = [&](std::size_t from) {
    for (std::size_t i = 0; i < placementBlock; ++i)
      if (std::abs(int(track[first + i]) - int(signal[from + i])) > 1) return false;
    return true;
  };
  while (begun < placementRate / 10 && !beginsAt(begun)) ++begun;
  ASSERT_LT(begun, std::size_t(placementRate / 10)) << "the track does not begin with the signal";
  const std::size_t origin = first - std::min(first, begun);

  const auto placement = place(track, signal, origin, begun);
  const double lost = recorder.read(".lost");
  SCOPED_TRACE("the server dropped " + std::to_string(lost) + " s; zeros " +
               std::to_string(double(placement.zeros * placementBlock) / placementRate) + " s in " +
               std::to_string(placement.zeroRuns) + " runs: " + placement.zeroRunsSeen + " the signal from " +
               std::to_string(double(origin) / placementRate) + " s of the track, which lasts " +
               std::to_string(double(track.size()) / placementRate) + " s");
  EXPECT_EQ(placement.blocks, signal.size() / placementBlock - 1 - (begun + placementBlock - 1) / placementBlock)
      << "the track ends before the signal";
  // The server says where the audio it kept ends, so not even the fragment that follows the zeros
  // lies on the wrong side of them: nothing is out of place.
  std::string misplaced;
  for (const auto& where : placement.misplaced) misplaced += where + "; ";
  EXPECT_TRUE(misplaced.empty()) << "blocks out of place: " << misplaced;
  EXPECT_LE(placement.worstShift, placementTolerance);
  // The server dropped audio, and the track holds zeros for it in one place, about as long.
  EXPECT_GT(lost, 0.2);
  EXPECT_EQ(placement.zeroRuns, 1u);
  EXPECT_LE(placement.edges, 3u);
  EXPECT_NEAR(double(placement.zeros * placementBlock) / placementRate, lost, 0.05);
}

}  // namespace
}  // namespace tallowmere::platform
