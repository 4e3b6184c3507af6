// What the tray panel costs while it is open during a recording: the model beats 30 times a
// second (copying the session's clock and levels) and the open panel follows each beat. Reported
// as CPU seconds spent per second of recording (`cpuPerSecond`), the whole process counted
// (the session's own queue included), once with the panel open and once with it closed.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>
#include <vector>

#include "app/Panel/PanelView.hpp"
#include "base/MainQueue.hpp"
#include "bench/CaptureBenchSupport.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;

QApplication& application() {
  static int argc = 1;
  static char name[] = "tallowmere_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Kept for the life of the process: destroying it among the exit handlers would outlive Qt's own.
  static auto* app = new QApplication(argc, argv);
  return *app;
}

const L10n::Strings& panelEnglish() {
  static const auto strings = L10n::Strings::load(
      fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / L10n::Strings::folderName, {"en_US"});
  return *strings;
}

void PanelDuringRecording(benchmark::State& state) {
  const bool panelOpen = state.range(0) == 1;
  application();
  const auto root = fs::temp_directory_path() / ("panel-bench-" + base::UUID::random().text());
  base::ManualMainQueue main;
  auto clock = std::make_shared<base::ManualClock>();
  auto engine = std::make_shared<capturebench::BenchEngine>();
  auto env = AppEnvironment::make(root, std::make_shared<MemoryStore>(), std::make_shared<MemorySecretStore>(),
                                  std::make_shared<FixedMachine>(FixedMachine::Facts{}), AppInfo{"1", "1", "b", false},
                                  false, [clock] { return clock->now(); });
  env.recording.capture = engine;
  env.clock = std::make_shared<SystemClock>(clock);
  auto model = AppModel::make(env, main);
  (void)model->consent().acceptTerms();
  std::unique_ptr<app::PanelView> panel;
  if (panelOpen) {
    panel = std::make_unique<app::PanelView>(model, app::PanelActions{}, panelEnglish(), Appearance{});
    panel->show();
    model->recording().panelWillOpen();
  }
  model->recording().startRecording();
  for (int i = 0; i < 5000 && !model->isRecordingOrPaused(); ++i) {
    main.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!model->isRecordingOrPaused()) {
    state.SkipWithError("the recording did not start");
    return;
  }
  std::vector<float> beat(1600);  // 1/30 s at 48 kHz
  std::int64_t beats = 0;
  const auto cpuBefore = std::clock();
  for (auto _ : state) {
    const double at = std::chrono::duration<double>(clock->uptime()).count();
    for (std::size_t i = 0; i < beat.size(); ++i)
      beat[i] = 0.3f * float(std::sin(double(beats * 1600 + std::int64_t(i)) * 0.05)) * float(beats % 7) / 6;
    for (auto* source : {engine->microphone.get(), engine->system.get()})
      if (source->ring) (void)source->ring->push(at, 48'000, beat);
    clock->advance(std::chrono::microseconds(33'333));
    model->recording().refresh(panelOpen);
    main.drain();
    QCoreApplication::processEvents();
    ++beats;
  }
  const double cpuSeconds = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
  state.counters["cpuPerSecond"] = cpuSeconds / (double(beats) / 30);
  model->recording().finishRecording();
  main.drain();
  panel.reset();
  model.reset();
  main.drain();
  fs::remove_all(root);
}
BENCHMARK(PanelDuringRecording)->Arg(1)->Arg(0)->ArgName("panelOpen")->Iterations(900)->Unit(benchmark::kMicrosecond);

}  // namespace
