// Typing a name letter by letter into the share sheet of a record with 500 linked people,
// offscreen: each key goes to the sheet's address field as a key event, and the sheet narrows its
// list of people and redraws its lines for the new recipient; beside a plain filter of a
// QStringList of the same names with the same letters. Both count one item per key.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "app/Sharing/ShareSheet.hpp"
#include "bench/QtBenchSupport.hpp"
#include "core/Library/ShareCandidate.hpp"

namespace {

using namespace tallowmere;

constexpr int shareSheetPeople = 500;
// Typed one letter at a time, then taken back one letter at a time.
const QString shareTypedName = "Grace Hopper";

std::vector<ShareCandidate> shareBenchPeople() {
  static const char* first[] = {"Ada",  "Bob",     "Grace", "Linus",  "Margaret",
                                "Alan", "Barbara", "Ken",   "Edsger", "Frances"};
  static const char* last[] = {"Lovelace", "Marley", "Hopper",   "Torvalds", "Hamilton",
                               "Turing",   "Liskov", "Thompson", "Dijkstra", "Allen"};
  std::vector<ShareCandidate> people;
  for (int n = 0; n < shareSheetPeople; ++n)
    people.push_back({base::UUID::nameBased(base::UUID{}, "person " + std::to_string(n)),
                      std::string(first[n % 10]) + " " + last[(n / 10) % 10] + " " + std::to_string(n)});
  return people;
}

// Types the name letter by letter into the sheet and takes it back. Drawn after every key, or, as
// when keys come faster than draws, once after each word: what a person sees then.
void typeIntoShareSheet(benchmark::State& state, bool drawEachKey) {
  qtbench::qtApplication();
  QWidget window;
  window.resize(900, 700);
  window.show();
  app::ShareSheet sheet({.title = "Quarterly planning", .people = shareBenchPeople(), .pictures = 3, .offline = false},
                        qtbench::english(), Appearance{},
                        {.everyMeetingOn = [](const base::UUID&) { return false; }, .send = {}, .cancel = {}}, &window);
  sheet.open();
  QApplication::processEvents();
  auto& field = sheet.field();
  std::int64_t keys = 0;
  const auto press = [&](Qt::Key key, QString text) {
    qtbench::pressKey(field, key, text);
    if (drawEachKey) QApplication::processEvents();
    ++keys;
  };
  for (auto _ : state) {
    for (const QChar letter : shareTypedName) press(Qt::Key(letter.toUpper().unicode()), letter);
    for (int n = 0; n < shareTypedName.size(); ++n) press(Qt::Key_Backspace, {});
    if (!drawEachKey) QApplication::processEvents();
  }
  benchmark::DoNotOptimize(sheet.listed().size());
  state.SetItemsProcessed(keys);
}

void ShareSheetTypingKey(benchmark::State& state) { typeIntoShareSheet(state, false); }
BENCHMARK(ShareSheetTypingKey)->Unit(benchmark::kMicrosecond);

// Each key arriving on its own: what one key costs when nothing is folded into the next draw.
void ShareSheetTypingKeyDrawnEach(benchmark::State& state) { typeIntoShareSheet(state, true); }
BENCHMARK(ShareSheetTypingKeyDrawnEach)->Unit(benchmark::kMicrosecond);

void ShareSheetPlainFilterKey(benchmark::State& state) {
  QStringList names;
  for (const auto& person : shareBenchPeople()) names << QString::fromStdString(person.name);
  std::int64_t keys = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    for (int length = 1; length <= shareTypedName.size(); ++length) {
      found += names.filter(shareTypedName.left(length), Qt::CaseInsensitive).size();
      ++keys;
    }
    for (int length = shareTypedName.size() - 1; length >= 0; --length) {
      found += names.filter(shareTypedName.left(length), Qt::CaseInsensitive).size();
      ++keys;
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(keys);
}
BENCHMARK(ShareSheetPlainFilterKey)->Unit(benchmark::kMicrosecond);

}  // namespace
