/*
 * Turns inline Markdown into a list of styled text runs in one pass from left to right. The parser
 * keeps one position in the text; an opening emphasis marker calls the reader again with the style
 * extended, and that call returns once it has consumed the closing marker. A failure at any depth
 * travels up, and the whole text then yields no runs.
 */
#include "core/Updates/NotesMarkdown.hpp"

#include "base/HttpsAddress.hpp"

namespace tallowmere {
namespace {

using Run = NotesMarkdown::Run;

// Quotes and angle brackets are refused besides: the link goes into the notes' rich text.
bool notesIsSecureLink(std::string_view address) {
  return base::isHttpsAddress(address) && address.find_first_of("\"<>") == std::string_view::npos;
}

// Parses inline runs, adding to `runs` with the style in force; false on an unclosed marker.
class NotesParser {
 public:
  explicit NotesParser(std::string_view text) : text_(text) {}

  bool parse(std::vector<Run>& runs) { return inline_(runs, Run{}, std::string_view{}); }

 private:
  // Joins a piece to the last run when style and link are equal, so plain text read one character
  // at a time ends up as a single run. Empty pieces add nothing.
  void add(std::vector<Run>& runs, const Run& style, std::string_view piece) {
    if (piece.empty()) return;
    if (!runs.empty()) {
      auto& last = runs.back();
      if (last.emphasis == style.emphasis && last.strong == style.strong && last.code == style.code &&
          last.link == style.link) {
        last.text.append(piece);
        return;
      }
    }
    Run run = style;
    run.text = std::string(piece);
    runs.push_back(std::move(run));
  }

  // Reads until `closing` (when given) is found at the current position.
  bool inline_(std::vector<Run>& runs, Run style, std::string_view closing) {
    while (at_ < text_.size()) {
      // Tested before any opener, so a marker that closes the current style is not taken as the
      // start of another.
      if (!closing.empty() && text_.substr(at_).starts_with(closing)) {
        at_ += closing.size();
        return true;
      }
      const char c = text_[at_];
      // Only markers can be escaped. Before any other character, or at the end of the text, the
      // backslash stays as text.
      if (c == '\\' && at_ + 1 < text_.size() && isMarker(text_[at_ + 1])) {
        add(runs, style, text_.substr(at_ + 1, 1));
        at_ += 2;
      } else if (c == '`') {
        // Nothing inside a code span is parsed, not even a backslash.
        const auto end = text_.find('`', at_ + 1);
        if (end == std::string_view::npos) return false;
        Run code = style;
        code.code = true;
        add(runs, code, text_.substr(at_ + 1, end - at_ - 1));
        at_ = end + 1;
      } else if (text_.substr(at_).starts_with("**") && !style.strong) {
        at_ += 2;
        Run strong = style;
        strong.strong = true;
        if (!inline_(runs, strong, "**")) return false;
      } else if ((c == '*' || c == '_') && !style.emphasis) {
        at_ += 1;
        Run emphasis = style;
        emphasis.emphasis = true;
        // The closing marker must be the character that opened, so an underscore does not close a
        // star.
        if (!inline_(runs, emphasis, std::string_view(c == '*' ? "*" : "_"))) return false;
      } else if (c == '!' && at_ + 1 < text_.size() && text_[at_ + 1] == '[') {
        // An image: its text stays as written; nothing is fetched.
        const auto end = text_.find(')', at_);
        if (end == std::string_view::npos) return false;
        add(runs, style, text_.substr(at_, end - at_ + 1));
        at_ = end + 1;
      } else if (c == '[' && style.link.empty()) {
        if (!link(runs, style)) return false;
      } else {
        add(runs, style, text_.substr(at_, 1));
        ++at_;
      }
    }
    // Reaching the end of the text is right only when no closing marker is awaited.
    return closing.empty();
  }

  // Reads [label](address) from the bracket at the current position. A refused address costs only
  // the link: the label is kept as text.
  bool link(std::vector<Run>& runs, const Run& style) {
    const auto labelEnd = text_.find("](", at_);
    if (labelEnd == std::string_view::npos) return false;
    const auto addressEnd = text_.find(')', labelEnd + 2);
    if (addressEnd == std::string_view::npos) return false;
    const auto address = text_.substr(labelEnd + 2, addressEnd - labelEnd - 2);
    Run linked = style;
    if (notesIsSecureLink(address)) linked.link = std::string(address);
    // The label gets a parser of its own, so a marker opened inside it must also close there.
    NotesParser label(text_.substr(at_ + 1, labelEnd - at_ - 1));
    std::vector<Run> inner;
    if (!label.inline_(inner, linked, {})) return false;
    // Goes through add so that the first piece can join the run before it.
    for (const auto& run : inner) add(runs, run, run.text);
    at_ = addressEnd + 1;
    return true;
  }

  static bool isMarker(char c) {
    return c == '*' || c == '_' || c == '`' || c == '[' || c == ']' || c == '(' || c == ')' || c == '\\' || c == '!';
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::vector<NotesMarkdown::Run>> NotesMarkdown::parse(std::string_view text) {
  std::vector<Run> runs;
  NotesParser parser(text);
  if (!parser.parse(runs)) return std::nullopt;
  return runs;
}

}  // namespace tallowmere
