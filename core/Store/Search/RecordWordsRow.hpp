#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::RecordWords {

// A record's row of which records say which words (RecordWords), made from its lines ahead of
// writing it, on a thread of its own: `text` as `textOfLines` gives it, `words` as `eachWordOnce`
// gives them of it, each with its words already made (`IndexTokens::wordsMadeAhead`) where the
// thread could make them. No `text` for a record whose row of `recordWords` waits for a later step
// (`RecordWords::defer`): its row of `wordRecords` is all that is written with its lines.
struct Row {
  std::optional<std::string> text;
  std::string words;
  bool operator==(const Row&) const = default;
};
// Of the lines in the order a record's row holds them (TurnIndexKeys::rowOf).
Row rowOf(const std::vector<std::string_view>& lines);
// Its words alone, without its text: the row of `wordRecords` of a record listed before its row
// of `recordWords` is written.
Row wordsRowOf(const std::vector<std::string_view>& lines);

}  // namespace tallowmere::RecordWords
