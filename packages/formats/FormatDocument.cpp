/*
 * Pulls the field paths of one kind and version out of Markdown and compares such a list with the
 * paths in code. fieldPaths goes through the text once, line by line: headings switch its flags,
 * and table rows count only while the wanted version is open, with firstCell deciding whether a
 * row names a path. drift works on two plain lists, wherever they came from.
 */
#include "packages/formats/FormatDocument.hpp"
#include "base/Text.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace marlowgate::FormatDocument {

namespace {

std::string withoutBackquotes(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '`') out += c;
  return out;
}

// The first cell of a table row, if it names a field path.
std::optional<std::string> firstCell(std::string_view row) {
  auto first = row.find('|');
  auto second = row.find('|', first + 1);  // none: the cell runs to the end of the line
  std::string_view piece =
      second == std::string_view::npos ? row.substr(first + 1) : row.substr(first + 1, second - first - 1);
  std::string cell = withoutBackquotes(base::trimmed(piece, base::blanks));
  if (cell.empty() || cell == "Field") return std::nullopt;
  if (cell.find_first_not_of("-:") == std::string::npos) return std::nullopt;  // the separator row
  return cell;
}

}  // namespace

std::optional<std::vector<std::string>> fieldPaths(std::string_view markdown, std::string_view kind,
                                                   std::int64_t version) {
  const std::string wantedVersion = "Version " + std::to_string(version);
  bool inKind = false, titled = false, inVersion = false, found = false;
  std::vector<std::string> paths;
  while (true) {
    auto end = markdown.find('\n');
    std::string_view line = base::trimmed(markdown.substr(0, end), base::blanks);

    if (line.starts_with("# ")) {
      std::string name = withoutBackquotes(base::trimmed(line.substr(2), base::blanks));
      // A "# " heading with another name clears titled as well, so a later "## " heading can still
      // name the kind.
      inKind = titled = name == kind;
      inVersion = false;
    } else if (line.starts_with("## ") || line.starts_with("### ")) {
      std::string heading = withoutBackquotes(base::trimmed(line.substr(line.find_first_not_of('#')), base::blanks));
      if (heading.starts_with("Version ")) {
        // The whole heading is compared, so "Version 20" does not open version 2.
        inVersion = inKind && heading == wantedVersion;
        found = found || inVersion;
      } else if (line.starts_with("## ")) {
        // Under a "# " title naming the kind, other "## " headings close the version but leave the
        // kind open for further versions.
        if (!titled) inKind = heading == kind;
        inVersion = false;
      } else {
        inVersion = false;
      }
    } else if (inVersion && line.starts_with("|")) {
      if (auto path = firstCell(line)) paths.push_back(std::move(*path));
    }

    if (end == std::string_view::npos) break;
    markdown.remove_prefix(end + 1);
  }
  // A matching section without rows gives an empty list, not nothing.
  if (!found) return std::nullopt;
  return paths;
}

Drift drift(const std::vector<std::string>& documented, const std::vector<std::string>& inCode) {
  std::set<std::string> documentedSet(documented.begin(), documented.end());
  std::set<std::string> codeSet(inCode.begin(), inCode.end());
  Drift out;
  // set_difference needs sorted input, which the sets provide.
  std::set_difference(codeSet.begin(), codeSet.end(), documentedSet.begin(), documentedSet.end(),
                      std::back_inserter(out.undocumented));
  std::set_difference(documentedSet.begin(), documentedSet.end(), codeSet.begin(), codeSet.end(),
                      std::back_inserter(out.notInCode));
  std::map<std::string, int> counts;
  for (const auto& path : documented) ++counts[path];
  for (const auto& [path, count] : counts)
    if (count > 1) out.documentedTwice.push_back(path);
  return out;
}

}  // namespace marlowgate::FormatDocument
