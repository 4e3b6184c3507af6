// The plain driver of a fuzz target, for builds without libFuzzer: it runs every seed given
// (files, or folders of them), then a fixed number of mutations of those seeds drawn from a
// fixed seed, so that a run is short, repeatable and finds the same input again.
//
//   fuzz_image_header [--mutations N] seed-file-or-folder...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTarget.hpp"

namespace {

namespace fs = std::filesystem;
using Input = std::vector<std::uint8_t>;

Input readInput(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<fs::path> seedFiles(const std::vector<std::string>& named) {
  std::vector<fs::path> files;
  for (const auto& name : named) {
    if (fs::is_directory(name)) {
      for (const auto& entry : fs::recursive_directory_iterator(name))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else if (fs::is_regular_file(name)) {
      files.push_back(name);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// xorshift64*: the same mutations on every machine and every run.
class Draw {
 public:
  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  std::size_t below(std::size_t bound) { return bound == 0 ? 0 : std::size_t(next() % bound); }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// One to four edits of the kinds that break readers: a flipped bit, a byte set to a boundary
// value, a byte inserted, a run removed or repeated, the end cut off.
Input mutated(Input input, Draw& draw) {
  static constexpr std::uint8_t boundaries[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
  const std::size_t edits = 1 + draw.below(4);
  for (std::size_t e = 0; e < edits; ++e) {
    const std::size_t at = draw.below(input.size() + 1);
    switch (draw.below(6)) {
      case 0:
        if (at < input.size()) input[at] ^= std::uint8_t(1u << draw.below(8));
        break;
      case 1:
        if (at < input.size()) input[at] = boundaries[draw.below(std::size(boundaries))];
        break;
      case 2:
        input.insert(input.begin() + std::ptrdiff_t(at), std::uint8_t(draw.next()));
        break;
      case 3: {
        const std::size_t length = std::min(input.size() - std::min(at, input.size()), 1 + draw.below(16));
        if (at < input.size())
          input.erase(input.begin() + std::ptrdiff_t(at), input.begin() + std::ptrdiff_t(at + length));
        break;
      }
      case 4: {
        if (at >= input.size()) break;
        const std::size_t length = std::min(input.size() - at, 1 + draw.below(16));
        const Input run(input.begin() + std::ptrdiff_t(at), input.begin() + std::ptrdiff_t(at + length));
        input.insert(input.begin() + std::ptrdiff_t(at), run.begin(), run.end());
        break;
      }
      default:
        input.resize(at);
        break;
    }
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  long mutations = 0;
  std::vector<std::string> named;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--mutations" && i + 1 < argc) {
      mutations = std::strtol(argv[++i], nullptr, 10);
    } else {
      named.push_back(argument);
    }
  }
  const auto files = seedFiles(named);
  if (files.empty()) {
    std::fprintf(stderr, "no seeds found\n");
    return 2;
  }
  std::vector<Input> seeds;
  for (const auto& file : files) {
    seeds.push_back(readInput(file));
    LLVMFuzzerTestOneInput(seeds.back().data(), seeds.back().size());
  }
  Draw draw;
  for (long i = 0; i < mutations; ++i) {
    const Input input = mutated(seeds[draw.below(seeds.size())], draw);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%zu seeds and %ld mutations ran\n", seeds.size(), mutations);
  return 0;
}
