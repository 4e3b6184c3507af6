// A recorder whose process stands still (a debugger, swap, a suspended process) loses nothing the
// sound server kept for it: the track holds the signal played meanwhile, every sample in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/MonotonicSeconds.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Capture/ChunkRing.hpp"
#include "core/Capture/TrackWriter.hpp"
#include "platform/Capture/PulseAudioSource.hpp"
#include "platform/Capture/tests/PulseServer.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::platform {
namespace {

using testing::PulseServer;

constexpr int stallRate = 48'000;

// The signal: a rising sweep, so that audio out of place anywhere differs from what belongs there.
std::vector<std::int16_t> sweep(double seconds) {
  const auto frames = std::size_t(seconds * stallRate);
  std::vector<std::int16_t> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = double(i) / stallRate;
    const double phase = 2 * std::numbers::pi * (200 * t + 900 * t * t / seconds);
    samples[i] = std::int16_t(std::lround(0.5 * 32767 * std::sin(phase)));
  }
  return samples;
}

// A 16-bit stereo WAV file of `mono` on both channels.
void writeWave(const std::filesystem::path& path, const std::vector<std::int16_t>& mono) {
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
  u32(stallRate);
  u32(stallRate * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (std::int16_t s : mono) {
    u16(std::uint16_t(s));
    u16(std::uint16_t(s));
  }
}

// Read in one piece: the waits below read the growing track every few milliseconds, and a copy
// through a stream iterator goes byte by byte.
std::vector<std::int16_t> trackSamples(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<char> bytes(std::size_t(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(std::size_t(in.gcount()));
  std::vector<std::int16_t> samples;
  samples.reserve(bytes.size() / 2);
  for (std::size_t at = std::size_t(CAFWriter::headerSize); at + 1 < bytes.size(); at += 2)
    samples.push_back(
        std::int16_t(std::uint16_t(std::uint8_t(bytes[at])) | std::uint16_t(std::uint8_t(bytes[at + 1])) << 8));
  return samples;
}

// The recorder's process: the computer's own audio into a track, chunks placed by their host
// time less the start, as the recording session places them, until its standard input closes.
// The sound-server library refuses a forked child, so the test runs this test executable anew.
TEST(RecorderStallChild, RecordsUntilItsInputCloses) {
  const char* trackPath = std::getenv("TALLOWMERE_STALL_TRACK");
  if (!trackPath) GTEST_SKIP() << "the recorder's process of RecorderStallTest, started by it";
  auto ring =
      std::make_shared<ChunkRing>(ChunkRing::sessionSlots, ChunkRing::sessionFramesPerSlot, ChunkRing::sessionFrames);
  SystemAudioSource source;
  // Taken before the source starts, as the session takes its own: the stream's first audio may be
  // read before `start` returns.
  const double start = base::monotonicSeconds();
  auto format = source.start(ring, [](const SourceEvent&) {});
  ASSERT_TRUE(format.has_value()) << format.error().status;
  auto writer = TrackWriter::create(RecordingDetails::Source::system, trackPath, format->sampleRate);
  ASSERT_TRUE(writer.has_value());
  auto drain = [&] {
    if (ring->takeDropped() > 0 || ring->takeLostSeconds() > 0) (*writer)->lostAudio = true;
    while (auto chunk = ring->pop()) {
      // A chunk that does not begin where the track ends is padded before, placed back or kept
      // in step by whole frames: noted, so that a track out of place tells which it was.
      const double at = chunk->hostSeconds - start;
      const double off = at - (*writer)->writtenSeconds();
      if (std::fabs(off) * stallRate >= 1)
        std::fprintf(stderr, "chunk at %.6f s (%zu frames) begins %.6f s from the track's end\n", at,
                     chunk->samples.size(), off);
      ASSERT_TRUE((*writer)->write(*chunk, at).has_value());
    }
  };
  std::ofstream(std::string(trackPath) + ".ready") << "ready";
  for (;;) {
    pollfd told{0, POLLIN, 0};
    const int polled = ::poll(&told, 1, 50);
    drain();
    if (polled != 0) break;
  }
  source.stop();
  drain();
  ASSERT_TRUE((*writer)->finish().has_value());
}

// Where the track's audio lies against the signal at each second after `from`: the frames it
// is off by (a piece of 64 found within a fifth of a second), or "?" where none matches. A steady
// offset is audio shifted whole; "?" throughout, with every chunk noted a little off the track's
// end, is audio stretched or shrunk by fractions of a frame (the drift correction at work).
std::string offsetsAfter(const std::vector<std::int16_t>& track, std::size_t trackAt,
                         const std::vector<std::int16_t>& signal, std::size_t from) {
  std::string told;
  for (std::size_t at = from; at + 64 < signal.size() && trackAt + (at - from) + 64 < track.size(); at += stallRate) {
    const std::size_t piece = trackAt + (at - from);
    std::string found = "?";
    for (long shift = 0; shift <= stallRate / 5 && found == "?"; ++shift)
      for (long sign : {1L, -1L}) {
        const long in = long(at) + sign * shift;
        if (in < 0 || std::size_t(in) + 64 >= signal.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < 64 && same; ++k)
          same = std::abs(int(track[piece + k]) - int(signal[std::size_t(in) + k])) <= 1;
        if (same) {
          found = std::to_string(sign * shift);
          break;
        }
      }
    told += " " + std::to_string(double(at) / stallRate).substr(0, 5) + " s: " + found;
  }
  return told;
}

// Waits at most `seconds` for the child to end; kills it after that. Answers its exit status.
int reap(pid_t child, double seconds) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RecorderStallTest, AProcessStoppedForSecondsKeepsEveryFrameTheServerHeldForIt) {
  PulseServer pulse;
  ASSERT_TRUE(pulse.ready()) << pulse.log();
  char pattern[] = "/tmp/tallowmere-stall-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  struct Removal {
    std::filesystem::path folder;
    ~Removal() { std::filesystem::remove_all(folder); }
  } removal{folder};
  const double signalSeconds = 9;
  const auto signal = sweep(signalSeconds);
  writeWave(folder / "signal.wav", signal);
  // The server plays the signal from its own memory: no player of ours can fall behind.
  ASSERT_TRUE(pulse.control("upload-sample " + (folder / "signal.wav").string() + " signal"));

  // The recorder's process, its standard input a pipe whose closing tells it to finish.
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  const auto track = folder / "system.caf";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> environment;
  // Without this run's sharding or output settings, which would leave the recorder out.
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 6) != "GTEST_") environment.emplace_back(*e);
  environment.push_back("TALLOWMERE_STALL_TRACK=" + track.string());
  std::vector<std::string> arguments{self, "--gtest_filter=RecorderStallChild.*"};
  std::vector<char*> argv, envp;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stop[0], 0);
  posix_spawn_file_actions_addclose(&actions, stop[1]);
  const std::string log = (folder / "recorder.log").string();
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(stop[0]);
  ASSERT_EQ(spawned, 0);
  auto recorderLog = [&] {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ASSERT_TRUE(testsupport::eventually([&] {
    return std::filesystem::exists(track.string() + ".ready") || ::waitpid(child, nullptr, WNOHANG) != 0;
  })) << recorderLog();
  ASSERT_TRUE(std::filesystem::exists(track.string() + ".ready")) << recorderLog();

  // How many frames of the track the recorder has written from the signal's first sound on; the
  // null output's silence before it is all zeros.
  auto signalFramesWritten = [&] {
    const auto written = trackSamples(track);
    const auto sound = std::ranges::find_if(written, [](std::int16_t sample) { return sample != 0; });
    return std::size_t(written.end() - sound);
  };
  ASSERT_TRUE(pulse.control("play-sample signal tallowmere_test"));
  // The stop falls inside the signal: a second of it is in the track. On a busy machine the server
  // may take a while to start the playing.
  ASSERT_TRUE(testsupport::eventually([&] { return signalFramesWritten() >= std::size_t(stallRate); }))
      << recorderLog();
  ::kill(child, SIGSTOP);
  // The stall itself: the process stands still this long, the server keeping what it captures.
  std::this_thread::sleep_for(std::chrono::seconds(5));
  ::kill(child, SIGCONT);
  // The recorder has caught up once the whole signal and a second of the silence after it are in
  // the track, however long a loaded machine takes to play and hand them over.
  ASSERT_TRUE(testsupport::eventually([&] { return signalFramesWritten() >= signal.size() + stallRate; }))
      << recorderLog();
  ::close(stop[1]);
  ASSERT_EQ(reap(child, 60), 0) << recorderLog();

  const auto samples = trackSamples(track);
  // The null output's silence before the signal is all zeros. A monitor may leave out the first
  // block of a stream that starts while the output runs: the signal is found by its samples.
  std::size_t first = 0;
  while (first < samples.size() && samples[first] == 0) ++first;
  ASSERT_LT(first, samples.size()) << "nothing was recorded";
  auto matchesFrom = [&](std::size_t from) {
    for (std::size_t k = 0; k < 64; ++k)
      if (first + k >= samples.size() || std::abs(int(samples[first + k]) - int(signal[from + k])) > 1) return false;
    return true;
  };
  std::size_t from = 0;
  while (from < std::size_t(0.1 * stallRate) && !matchesFrom(from)) ++from;
  ASSERT_LT(from, std::size_t(0.1 * stallRate)) << "the track does not begin with the signal";
  // Every later sample as the track writes it: the server's float (value / 32768) cut toward
  // zero in 16 bits, so within one step of the signal. Audio lost or out of place differs by far.
  const std::size_t compared = std::min(signal.size() - from, samples.size() - first);
  EXPECT_EQ(compared, signal.size() - from)
      << "the track ends " << double(signal.size() - from - compared) / stallRate << " s before the signal";
  std::size_t wrong = 0;
  std::optional<std::size_t> firstWrong;
  for (std::size_t i = 0; i < compared; ++i)
    if (std::abs(int(samples[first + i]) - int(signal[from + i])) > 1) {
      ++wrong;
      if (!firstWrong) firstWrong = from + i;
    }
  EXPECT_EQ(wrong, 0u) << "the first at " << double(firstWrong.value_or(0)) / stallRate
                       << " s of the signal; frames off"
                       << (firstWrong ? offsetsAfter(samples, first + (*firstWrong - from), signal, *firstWrong) : "")
                       << "\n"
                       << recorderLog();
}

}  // namespace
}  // namespace tallowmere::platform
