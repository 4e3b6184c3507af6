// Writes the vocabulary documents of the live version that are kept beside the code: its JSON
// document and its Markdown document. The documents of earlier versions are frozen and never
// written again. Run it after changing the vocabulary, then
// look at the difference before committing it:
//   build/test/bench/vocabulary_documents resources/events

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Events/TallowmereEvent.hpp"
#include "core/Events/VocabularyJSON.hpp"

namespace {

bool writeVocabularyFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) std::fprintf(stderr, "could not write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  bool written = true;
  const auto live = tallowmere::VocabularyJSON::liveVersion;
  written &= writeVocabularyFile(folder / ("vocabulary-v" + std::to_string(live) + ".json"),
                                 tallowmere::VocabularyJSON::text());
  written &= writeVocabularyFile(folder / "usage-events.md", tallowmere::TallowmereEvent::document());
  return written ? 0 : 1;
}
