// Typing a name letter by letter into the share sheet of a record with 500 linked people,
// offscreen: each key goes to the sheet's address field as a key event, and the sheet narrows its
// list of people and redraws its lines for the new recipient; beside a plain filter of a
// QStringList of the same names with the same letters, the two taking turns in one run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStringList>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/Sharing/ShareSheet.hpp"
#include "bench/PairedRounds.hpp"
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

// The sheet of a record shared with the 500 people, open over a window.
struct ShareSheetShown {
  QWidget window;
  std::unique_ptr<app::ShareSheet> sheet;
  std::int64_t keys = 0;

  ShareSheetShown() {
    window.resize(900, 700);
    window.show();
    sheet = std::make_unique<app::ShareSheet>(
        app::ShareSheet::Shown{
            .title = "Quarterly planning", .people = shareBenchPeople(), .pictures = 3, .offline = false},
        qtbench::english(), Appearance{},
        app::ShareSheet::Acts{.everyMeetingOn = [](const base::UUID&) { return false; }, .send = {}, .cancel = {}},
        &window);
    sheet->open();
    QApplication::processEvents();
  }

  // Types the name letter by letter into the sheet and takes it back. Drawn after every key, or, as
  // when keys come faster than draws, once after each word: what a person sees then. Each key
  // drawn on its own is timed into `times`, when given, until it is painted.
  void typeTheName(bool drawEachKey, bench::KeyTimes* times = nullptr) {
    auto& field = sheet->field();
    const auto press = [&](Qt::Key key, QString text) {
      const auto typed = [&] {
        qtbench::pressKey(field, key, text);
        if (drawEachKey) QApplication::processEvents();
      };
      if (times)
        times->time(typed);
      else
        typed();
      ++keys;
    };
    for (const QChar letter : shareTypedName) press(Qt::Key(letter.toUpper().unicode()), letter);
    for (int n = 0; n < shareTypedName.size(); ++n) press(Qt::Key_Backspace, {});
    if (!drawEachKey) QApplication::processEvents();
  }
};

// The same names in a QStringList filtered with the same letters, one filter a key.
struct ShareSheetPlainFilter {
  QStringList names;
  std::int64_t found = 0;

  ShareSheetPlainFilter() {
    for (const auto& person : shareBenchPeople()) names << QString::fromStdString(person.name);
  }
  void typeTheName(bench::KeyTimes* times = nullptr) {
    const auto filter = [&](int length) {
      const auto key = [&] { found += names.filter(shareTypedName.left(length), Qt::CaseInsensitive).size(); };
      if (times)
        times->time(key);
      else
        key();
    };
    for (int length = 1; length <= shareTypedName.size(); ++length) filter(length);
    for (int length = shareTypedName.size() - 1; length >= 0; --length) filter(length);
  }
};

// The same names in plain Qt widgets drawn after every key: a line edit, a list of the matches
// eight rows tall over a string list model filtered with the letters, and a wrapped line that
// names what was typed. What a person sees of the sheet at each key, done as plainly as Qt does it.
struct ShareSheetPlainWidgets {
  QWidget window;
  QLineEdit* field = new QLineEdit(&window);
  QListView* list = new QListView(&window);
  QLabel* line = new QLabel(&window);
  QStringListModel matches;
  QStringList names;

  ShareSheetPlainWidgets() {
    for (const auto& person : shareBenchPeople()) names << QString::fromStdString(person.name);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(field);
    column->addWidget(list);
    column->addWidget(line);
    column->addStretch(1);
    list->setModel(&matches);
    list->setUniformItemSizes(true);
    list->setFixedHeight(8 * list->fontMetrics().height() + 2);
    line->setWordWrap(true);
    QObject::connect(field, &QLineEdit::textChanged, &window, [this](const QString& typed) {
      matches.setStringList(typed.isEmpty() ? names : names.filter(typed.trimmed(), Qt::CaseInsensitive));
      line->setText("It goes to " + typed.trimmed() + " as a link: anyone with the link can read it.");
    });
    matches.setStringList(names);
    window.resize(440, 420);
    qtbench::exposed(window);
    field->setFocus();
    QApplication::processEvents();
  }
  void typeTheName() {
    for (const QChar letter : shareTypedName) {
      qtbench::pressKey(*field, Qt::Key(letter.toUpper().unicode()), letter);
      QApplication::processEvents();
    }
    for (int n = 0; n < shareTypedName.size(); ++n) {
      qtbench::pressKey(*field, Qt::Key_Backspace, {});
      QApplication::processEvents();
    }
  }
};

// The name typed into the sheet beside the plain filter, taking turns, keys that come together
// drawn once (goal: at most three times the plain filter). Both sides count one step per name
// typed and taken back.
void ShareSheetTypingKey(benchmark::State& state) {
  qtbench::qtApplication();
  ShareSheetShown shown;
  ShareSheetPlainFilter plain;
  bench::runPaired(state, {[&] { shown.typeTheName(false); }}, {[&] { plain.typeTheName(); }}, {.goal = 3});
  benchmark::DoNotOptimize(shown.sheet->listed().size());
  benchmark::DoNotOptimize(plain.found);
  state.counters["keysPerStep"] = double(2 * shareTypedName.size());
}
BENCHMARK(ShareSheetTypingKey)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Each key arriving on its own and drawn before the next, beside the plain filter, taking turns
// (goal: the slowest key painted within one frame at 60 Hz; the bound, the plain filter's slowest
// key). The ratio says what drawing adds to filtering; every key but the first name's is timed.
void ShareSheetTypingKeyDrawnEach(benchmark::State& state) {
  qtbench::qtApplication();
  ShareSheetShown shown;
  ShareSheetPlainFilter plain;
  bench::KeyTimes keys, filtered;
  bool warmed = false;
  bench::runPaired(state, {[&] {
                     shown.typeTheName(true, warmed ? &keys : nullptr);
                     warmed = true;
                   }},
                   {[&] { plain.typeTheName(warmed ? &filtered : nullptr); }});
  benchmark::DoNotOptimize(shown.sheet->listed().size());
  benchmark::DoNotOptimize(plain.found);
  state.counters["keysPerStep"] = double(2 * shareTypedName.size());
  if (!state.error_occurred()) bench::showFrameGoal(state, keys, filtered, "the plain filter");
}
BENCHMARK(ShareSheetTypingKeyDrawnEach)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Each key drawn, beside the same keys into plain widgets that show what the sheet shows, each
// drawn after every key: the filter alone draws nothing, so this says what the sheet's own
// drawing costs over Qt's.
void ShareSheetTypingKeyDrawnEachBesidePlainWidgets(benchmark::State& state) {
  qtbench::qtApplication();
  ShareSheetShown shown;
  ShareSheetPlainWidgets plain;
  bench::runPaired(state, {[&] { shown.typeTheName(true); }}, {[&] { plain.typeTheName(); }},
                   {.bounds = "ShareSheetTypingKeyDrawnEach"});
  benchmark::DoNotOptimize(shown.sheet->listed().size());
  state.counters["keysPerStep"] = double(2 * shareTypedName.size());
}
BENCHMARK(ShareSheetTypingKeyDrawnEachBesidePlainWidgets)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
