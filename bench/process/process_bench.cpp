// What the program itself costs around a running transcoder, with real
// processes and the job driven tick by tick at the window's 100 ms pace:
//  1. its own CPU time while a quiet tool runs for some seconds;
//  2. the time of a job whose tool floods its console, through the tick loop,
//     against the same tool writing to the null device.
// Prints figures; it is no test and fails nothing.
//
//   process_bench [quiet-seconds (default 5)] [flood-megabytes (default 32)]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "bench_platform.h"
#include "build_settings.h"
#include "job/flickwright_form.h"
#include "support/beside_self.h"
#include "support/headless_toolkit.h"
#include "transcoder/files.h"

namespace fs = std::filesystem;
using testfiles::WriteFile;
using Clock = std::chrono::steady_clock;

namespace {

struct JobFigures {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  int ticks = 0;
  std::u16string message;
};

// One job on a headless window with the real file system and launcher: the
// scripted transcoder is the tool file, `script` says what it does.
class Bench {
 public:
  Bench() {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("fw-bench-" + std::to_string(random()));
    fs::create_directories(root_ / "app");
    fs::create_directories(root_ / "out");
    fs::copy_file(testfiles::ProgramBesideSelf("scripted_transcoder"), Tool());
    WriteFile(Source(), std::string(1000, 'm'));
  }
  ~Bench() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path Tool() const { return root_ / "app" / "Flickwright.dll"; }
  fs::path Source() const { return root_ / "clip.mov"; }
  fs::path OutputDir() const { return root_ / "out"; }

  void Script(const std::string& text) { WriteFile(fs::path(Tool().native() + fs::path(".script").native()), text); }

  JobFigures RunJob() {
    for (const auto& entry : fs::directory_iterator(OutputDir())) fs::remove(entry.path());
    headless::Window w;
    auto files = transcoder::MakeNativeFileSystem();
    auto launcher = transcoder::MakeNativeLauncher();
    TFlickwrightForm form(w.Controls(), TFormServices{w.Application, *files, w.FolderBrowser, *launcher},
                          TFormSettings{(root_ / "app" / "Flickwright.exe").u16string(), u"", bench::NativePaths(),
                                        build_settings::kToolIdentity, kInvariantFormat});
    form.FormCreate();
    w.SourceEdit.text = Source().u16string();
    w.FolderBrowser.answers.push_back(OutputDir().u16string());

    JobFigures figures;
    const auto start = Clock::now();
    const double cpuStart = bench::CpuSeconds();
    tk::RunHandler(w.Application, [&] { form.ConvertButtonClick(); });
    auto next = start;
    while (w.Timer.enabled) {
      next += std::chrono::milliseconds(100);
      std::this_thread::sleep_until(next);
      tk::RunHandler(w.Application, [&] { form.TimerTimer(); });
      ++figures.ticks;
    }
    figures.cpuSeconds = bench::CpuSeconds() - cpuStart;
    figures.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!w.Application.messages.empty()) figures.message = w.Application.messages.back().text;
    form.FormDestroy();
    return figures;
  }

  // Both passes of the same job, each straight to the null device.
  double RunToNull() {
    for (const auto& entry : fs::directory_iterator(OutputDir())) fs::remove(entry.path());
    const std::u16string out = (OutputDir() / "clip.mp4").u16string();
    const auto start = Clock::now();
    for (TJobPhase phase : {jpProbe, jpConvert})
      bench::RunToNullDevice(BuildCommandLine(Tool().u16string(), Source().u16string(), out, phase, 0, u"1500"));
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

 private:
  fs::path root_;
};

void Print(const char* what, const JobFigures& f) {
  std::printf("%-44s wall %7.2f s  cpu %7.3f s (%5.2f %% of wall)  ticks %4d  %s\n", what, f.wallSeconds, f.cpuSeconds,
              100.0 * f.cpuSeconds / (f.wallSeconds > 0 ? f.wallSeconds : 1), f.ticks,
              f.message.rfind(u"Success", 0) == 0 ? "success" : "NO SUCCESS");
}

}  // namespace

int main(int argc, char** argv) {
  const int quietSeconds = argc > 1 ? std::atoi(argv[1]) : 5;
  const long long floodMegabytes = argc > 2 ? std::atoll(argv[2]) : 32;
  const long long floodBytes = floodMegabytes << 20;
  Bench bench;

  std::printf("The program around a running transcoder (tick every 100 ms)\n\n");

  bench.Script("probe:\nprobe-report 00:01:00.00 1500\nconvert:\nsleep " + std::to_string(quietSeconds * 1000) +
               "\noutput 1000\n");
  Print(("silent tool, " + std::to_string(quietSeconds) + " s").c_str(), bench.RunJob());

  bench.Script("probe:\nprobe-report 00:01:00.00 1500\nconvert:\nprogress " + std::to_string(quietSeconds * 2) +
               " 0.5 500\noutput 1000\n");
  Print(("tool reporting twice a second, " + std::to_string(quietSeconds) + " s").c_str(), bench.RunJob());

  bench.Script("probe:\nprobe-report 00:01:00.00 1500\nconvert:\nflood " + std::to_string(floodBytes) +
               "\nprogress 3 10 0\noutput 1000\n");
  const JobFigures flood = bench.RunJob();
  Print(("tool flooding " + std::to_string(floodMegabytes) + " MB, through the pipe").c_str(), flood);
  const double toNull = bench.RunToNull();
  std::printf("%-44s wall %7.2f s\n",
              ("same tool, " + std::to_string(floodMegabytes) + " MB to the null device").c_str(), toNull);
  std::printf("\nflood through the pipe: %.1f MB/s of console text; %.2f s more than to the null device\n",
              static_cast<double>(floodMegabytes) / flood.wallSeconds, flood.wallSeconds - toNull);
  return 0;
}
