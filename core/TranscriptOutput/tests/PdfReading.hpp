#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"

// Reading a PDF back as a person's tools do: poppler's command-line tools and a CommonMark renderer.
namespace tallowmere::testsupport {

namespace fs = std::filesystem;

class Scratch {
 public:
  Scratch() : path_(fs::temp_directory_path() / ("transcript-export-" + base::UUID::random().text())) {
    fs::create_directories(path_);
  }
  ~Scratch() { fs::remove_all(path_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// What a command prints, or nothing when it fails.
inline std::optional<std::string> run(const std::string& command) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) return std::nullopt;
  std::string out;
  std::array<char, 4096> buffer;
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
  if (pclose(pipe.release()) != 0) return std::nullopt;
  return out;
}

inline std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

inline fs::path saved(const base::Bytes& bytes, const fs::path& file) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return file;
}

inline std::string unescapedXml(std::string text) {
  static const std::vector<std::pair<std::string, std::string>> entities = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities)
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, entity.size(), character);
  return text;
}

// One word as `pdftotext -bbox` places it: page, and its box in points from the top left.
struct Word {
  int page = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string text;
};

inline std::vector<Word> words(const fs::path& pdf) {
  auto xhtml = run("pdftotext -bbox " + quoted(pdf) + " -");
  if (!xhtml) return {};
  static const std::regex wordTag(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">(.*)</word>)re");
  std::vector<Word> out;
  int page = 0;
  std::istringstream lines(*xhtml);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("<page ") != std::string::npos) ++page;
    std::smatch m;
    if (std::regex_search(line, m, wordTag))
      out.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), unescapedXml(m[5])});
  }
  return out;
}

// The text of one page in reading order, as `pdftotext` gives it to a search or a copy.
inline std::string pageText(const fs::path& pdf, int page) {
  return run("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + quoted(pdf) + " -")
      .value_or("");
}

// The names of the fonts the document uses, as `pdffonts` lists them (without the subset prefix).
inline std::vector<std::string> fonts(const fs::path& pdf) {
  auto listing = run("pdffonts " + quoted(pdf));
  std::vector<std::string> out;
  if (!listing) return out;
  std::istringstream lines(*listing);
  std::string line;
  for (int skipped = 0; skipped < 2 && std::getline(lines, line); ++skipped) {
  }
  while (std::getline(lines, line)) {
    std::string name = line.substr(0, line.find(' '));
    out.push_back(name.size() > 7 && name[6] == '+' ? name.substr(7) : name);
  }
  return out;
}

// A page drawn by `pdftoppm` at 72 pixels per inch, so that a pixel is a point: red, green, blue.
struct Picture {
  int width = 0, height = 0;
  std::string pixels;  // three bytes per pixel, rows from the top
  const unsigned char* at(int x, int y) const {
    return reinterpret_cast<const unsigned char*>(pixels.data()) +
           (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
  }
};

inline std::optional<Picture> picture(const fs::path& pdf, int page) {
  fs::path stem = pdf.parent_path() / ("page-" + std::to_string(page));
  if (!run("pdftoppm -r 72 -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + quoted(pdf) +
           " " + quoted(stem)))
    return std::nullopt;
  std::ifstream in(stem.string() + ".ppm", std::ios::binary);
  std::string magic;
  int maximum = 0;
  Picture out;
  in >> magic >> out.width >> out.height >> maximum;
  in.get();
  if (magic != "P6" || maximum != 255) return std::nullopt;
  out.pixels.resize(std::size_t(out.width) * std::size_t(out.height) * 3);
  in.read(out.pixels.data(), std::streamsize(out.pixels.size()));
  if (!in) return std::nullopt;
  return out;
}

}  // namespace tallowmere::testsupport
