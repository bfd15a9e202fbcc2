// Many jobs in a row through one window, with real processes (the scripted
// transcoder as the tool file, fast): resident memory and open descriptors
// (handles) as the jobs go by, and the memory each job leaves behind once
// the program has warmed up. Prints figures; it is no test and fails nothing.
//
//   jobs_bench [jobs (default 200)] [warm-up jobs (default 20)]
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
#include "support/usage/process_usage.h"
#include "transcoder/files.h"

namespace fs = std::filesystem;
using testfiles::WriteFile;
using Clock = std::chrono::steady_clock;

namespace {

// Runs many short jobs through one form and watches whether resident memory and open handles grow.
// main lays out a temporary folder with a scripted tool, then for each job sets the controls,
// clicks, ticks until the timer stops and clears away what the job left. The figures noted at the
// end of the warm-up are the base for the growth per job printed last, so what is allocated once
// at the start does not count as growth.
void Report(int jobs, double seconds) {
  std::printf("%6d jobs  %8.1f s  resident %8.1f MiB  handles %4ld\n", jobs, seconds,
              static_cast<double>(usage::MemoryInUse().resident) / (1024.0 * 1024.0), usage::OpenHandleCount());
}

}  // namespace

int main(int argc, char** argv) {
  const int jobs = argc > 1 ? std::atoi(argv[1]) : 200;
  const int warmUp = argc > 2 ? std::atoi(argv[2]) : 20;
  // The random part of the folder name keeps separate runs of the benchmark apart.
  std::random_device random;
  const fs::path root = fs::temp_directory_path() / ("fw-jobs-bench-" + std::to_string(random()));
  fs::create_directories(root / "app");
  fs::create_directories(root / "out");
  const fs::path tool = root / "app" / "Flickwright.dll";
  fs::copy_file(testfiles::ProgramBesideSelf("scripted_transcoder"), tool);
  // The script lies beside the tool under the tool's full name plus an ending,
  // Flickwright.dll.script. It has one part for the probe and one for the conversion, as a job
  // starts the tool for both.
  WriteFile(fs::path(tool.native() + fs::path(".script").native()),
            "probe:\nprobe-report 00:00:02.00 1500\nconvert:\nprogress 2 1 0\noutput 100\n");
  WriteFile(root / "clip.mov", std::string(1000, 'm'));

  headless::Window w;
  auto files = transcoder::MakeNativeFileSystem();
  auto launcher = transcoder::MakeNativeLauncher();
  // One form serves all the jobs, so whatever it fails to give back adds up and shows in the
  // figures.
  TFlickwrightForm form(w.Controls(), TFormServices{w.Application, *files, w.FolderBrowser, *launcher},
                        TFormSettings{(root / "app" / "Flickwright.exe").u16string(), u"", bench::NativePaths(),
                                      build_settings::kToolIdentity, kInvariantFormat});
  tk::RunHandler(w.Application, [&] { form.FormCreate(); });

  std::printf("%d jobs in a row through one window (ticks every 10 ms)\n\n", jobs);
  const auto start = Clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  Report(0, 0);
  long long residentAfterWarmUp = 0;
  long handlesAfterWarmUp = 0;
  int failures = 0;
  for (int n = 1; n <= jobs; ++n) {
    w.SourceEdit.text = (root / "clip.mov").u16string();
    // Goes round the indexes 0 to 7: job 7 uses 7, job 8 uses 0 and job 9 uses 1.
    w.FormatRadioGroup.index = n % 8;
    w.FolderBrowser.answers.push_back((root / "out").u16string());
    tk::RunHandler(w.Application, [&] { form.ConvertButtonClick(); });
    while (w.Timer.enabled) {
      // The pause comes on top of the handler's own time, so ticks are at least 10 ms apart rather
      // than on a fixed beat.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      tk::RunHandler(w.Application, [&] { form.TimerTimer(); });
    }
    // Must be read before the messages are cleared below. A failed job is only counted, and the
    // loop goes on.
    if (w.Application.messages.empty() || w.Application.messages.back().caption != u"INFORMATION") ++failures;
    // What the headless window records of each job is the bench's, not the
    // program's: dropped.
    w.Application.messages.clear();
    // clear alone keeps the capacity, which would stay in the resident memory being measured.
    w.Application.messages.shrink_to_fit();
    w.FolderBrowser.calls.clear();
    w.FolderBrowser.calls.shrink_to_fit();
    for (const auto& entry : fs::directory_iterator(root / "out")) fs::remove(entry.path());
    fs::remove(fs::path(tool.native() + fs::path(".record").native()));
    // Noted after the clean-up of the job, so the base is taken in the same state as the figures
    // at the end.
    if (n == warmUp) {
      residentAfterWarmUp = usage::MemoryInUse().resident;
      handlesAfterWarmUp = usage::OpenHandleCount();
    }
    // With the defaults this reports after jobs 1, 20, 50, 100, 150 and 200.
    if (n == 1 || n == warmUp || n % 50 == 0 || n == jobs) Report(n, elapsed());
  }
  tk::RunHandler(w.Application, [&] { form.FormDestroy(); });

  if (jobs > warmUp) {
    // Growth is divided by the jobs after the warm-up: 1,843,200 bytes over 180 jobs is 10,240 per
    // job. A negative figure means that memory went back. The milliseconds per job are taken over
    // all jobs, warm-up included.
    const double perJob = static_cast<double>(usage::MemoryInUse().resident - residentAfterWarmUp) / (jobs - warmUp);
    std::printf(
        "\nafter %d warm-up jobs: %+.1f bytes of resident memory and %+.3f handles per job; %.0f ms per job; "
        "%d jobs failed\n",
        warmUp, perJob, static_cast<double>(usage::OpenHandleCount() - handlesAfterWarmUp) / (jobs - warmUp),
        1000.0 * elapsed() / jobs, failures);
  }
  // With an error code remove_all does not throw over a file it cannot delete, so the figures
  // already printed still end in exit code 0.
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
