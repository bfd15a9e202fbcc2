// What the front costs: each format's conversion of a 20 s 720p clip through
// the front against the same FFmpeg command run directly, and the program's
// whole job (probe, conversion, 100 ms timer ticks) against the direct
// conversion. Prints the figures; Linux, with Debian's FFmpeg.
//
//   front_bench [--clip <file.mov>] [--seconds N] [--runs N] [--formats 0,1,...] [--no-job]
//
// It also times the stream listing the front has FFmpeg make before every
// conversion, alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "build_settings.h"
#include "front/ffmpeg_plan.h"
#include "front_support_posix.h"
#include "job/flickwright_form.h"
#include "job/formats.h"
#include "support/headless_toolkit.h"
#include "transcoder/files.h"
#include "transcoder/process.h"

using namespace fronttest;
using Clock = std::chrono::steady_clock;

namespace {

// Times the same conversion in up to three ways: FFmpeg started directly, through the front, and
// as a whole job on a headless window. main makes or takes a clip and probes it first, because the
// bitrate found goes into every conversion command. It then times the stream listing alone, and
// for each format plans the direct command, repeats the runs and prints one row of best figures. A
// conversion or job that fails ends the program, so a row rests on successful runs only.
const std::string kFront = FW_FRONT_PATH;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Timing {
  // Both start far above a real run, so the first Keep replaces them.
  double wall = 1e9;
  double cpu = 1e9;
  // The two minima are kept apart and may come from different runs: 2.0 wall with 5.0 cpu, then
  // 2.2 with 4.8, leaves 2.0 and 4.8.
  void Keep(const Timing& t) {
    wall = std::min(wall, t.wall);
    cpu = std::min(cpu, t.cpu);
  }
};

// The wall time includes starting the program and collecting its output. A nonzero exit code stops
// the whole benchmark, since the time of a broken run would look like a good one.
Timing TimeRun(const std::vector<std::string>& argv) {
  const auto start = Clock::now();
  const RunResult r = RunProgram(argv);
  const double s = Seconds(Clock::now() - start);
  if (r.exitCode != 0) {
    std::fprintf(stderr, "failed (%d): %s\n%s\n", r.exitCode, argv[0].c_str(), r.output.c_str());
    std::exit(1);
  }
  return {s, r.cpuSeconds};
}

// Takes the separate arguments rather than the joined command text, so paths with spaces need no
// quoting.
std::vector<std::string> Utf8Args(const transcoder::TCommandLine& command) {
  std::vector<std::string> argv;
  for (const std::u16string& a : command.args) argv.push_back(Utf16ToUtf8(a));
  return argv;
}

// The whole job as the program runs it, ticking every 100 ms like its timer.
double TimeJob(const fs::path& appDir, const fs::path& outDir, const fs::path& source, int index) {
  headless::Window w;
  std::unique_ptr<transcoder::TFileSystem> files = transcoder::MakeNativeFileSystem();
  std::unique_ptr<transcoder::TTranscoderLauncher> launcher = transcoder::MakeNativeLauncher();
  // The program path given here lies in appDir, the folder into which main has copied the front as
  // Flickwright.dll. The form holds references to the file system and the launcher, which are
  // declared before it and so outlive it.
  TFlickwrightForm form(w.Controls(), TFormServices{w.Application, *files, w.FolderBrowser, *launcher},
                        TFormSettings{(appDir / "flickwright").u16string(), u"https://x.example/", kPosixPaths,
                                      build_settings::kToolIdentity, kInvariantFormat});
  tk::RunHandler(w.Application, [&] { form.FormCreate(); });
  w.SourceEdit.text = source.u16string();
  w.FormatRadioGroup.index = index;
  // The folder answer is queued before the click, because nobody is there to answer the dialog
  // while the handler runs.
  w.FolderBrowser.answers.push_back(outDir.u16string());
  const auto start = Clock::now();
  tk::RunHandler(w.Application, [&] { form.ConvertButtonClick(); });
  auto next = Clock::now();
  while (w.Timer.enabled) {
    // The deadline moves on by a fixed step, so the time a handler takes does not stretch the
    // ticks: they fall at 100, 200 and 300 ms even if each handler needs 5 ms. After an overrun
    // the next sleeps return at once until the loop has caught up.
    next += std::chrono::milliseconds(100);
    std::this_thread::sleep_until(next);
    tk::RunHandler(w.Application, [&] { form.TimerTimer(); });
  }
  // Taken before FormDestroy, so closing the form is not counted. The loop sees the timer stop
  // only after a handler, so the job time includes the wait for the next tick.
  const double s = Seconds(Clock::now() - start);
  tk::RunHandler(w.Application, [&] { form.FormDestroy(); });
  // Success means exactly one message, with the INFORMATION caption. This also catches a click
  // that never started the timer, in which case the loop above did not run at all.
  if (w.Application.messages.size() != 1 || w.Application.messages[0].caption != u"INFORMATION") {
    std::fprintf(stderr, "job for format %d did not succeed\n", index);
    std::exit(1);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string clipArg;
  int runs = 1;
  int seconds = 20;
  bool job = true;
  std::vector<int> formats;
  for (int index = 0; index < static_cast<int>(kOutputFormats.size()); ++index) formats.push_back(index);
  // An option that lacks its value matches none of the first branches and ends in the usage text
  // with exit code 2.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--clip") && i + 1 < argc) {
      clipArg = argv[++i];
    } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      // atoi gives 0 for text that is no number, so the lower bound turns such a value into 1.
      seconds = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--formats") && i + 1 < argc) {
      formats.clear();
      // Each character is read by itself and a digit in range is one format index; the commas are
      // merely skipped. "0,2" gives formats 0 and 2, and "12" gives 1 and 2, not twelve. Repeats
      // are kept and measured again.
      for (const char* p = argv[++i]; *p; ++p) {
        if (*p >= '0' && *p - '0' < static_cast<int>(kOutputFormats.size())) formats.push_back(*p - '0');
      }
    } else if (!std::strcmp(argv[i], "--no-job")) {
      job = false;
    } else {
      std::fprintf(stderr, "usage: %s [--clip file.mov] [--seconds N] [--runs N] [--formats 0,1,...] [--no-job]\n",
                   argv[0]);
      return 2;
    }
  }

  TempDir dir;
  const fs::path appDir = dir / "app";
  const fs::path outDir = dir / "out";
  fs::create_directories(appDir);
  fs::create_directories(outDir);
  fs::copy_file(kFront, appDir / "Flickwright.dll");
  const fs::path clip = clipArg.empty() ? dir / "clip 720p.mov" : fs::path(clipArg);
  if (clipArg.empty()) {
    std::printf("making a %d s 1280x720 29.97 fps clip (H.264 + AAC stereo)...\n", seconds);
    const std::string length = std::to_string(seconds);
    // The timing is dropped; TimeRun is used here because it stops the benchmark when the clip
    // cannot be made.
    TimeRun({"ffmpeg",
             "-nostdin",
             "-loglevel",
             "error",
             "-y",
             "-f",
             "lavfi",
             "-i",
             "testsrc2=size=1280x720:rate=30000/1001:duration=" + length,
             "-f",
             "lavfi",
             "-i",
             "sine=frequency=440:sample_rate=48000:duration=" + length,
             "-ac",
             "2",
             "-c:v",
             "libx264",
             "-preset",
             "veryfast",
             "-pix_fmt",
             "yuv420p",
             "-c:a",
             "aac",
             clip.string()});
  }

  const std::u16string front16 = Utf8ToUtf16(kFront);
  const RunResult probe = RunProgram(Utf8Args(BuildCommandLine(front16, clip.u16string(), u"", jpProbe, 0, u"")));
  const std::u16string bitrate = ParseBitrate(Utf8ToUtf16(probe.output));
  std::printf("source bitrate %s kb/s, %d run(s) each, figures are the best of the runs\n\n",
              Utf16ToUtf8(bitrate).c_str(), runs);
  std::printf(
      "wall: elapsed seconds; cpu: user + system seconds of FFmpeg (and of the front\n"
      "around it); job: ConvertButtonClick until the timer stops, probe included\n\n");
  // The listing the front has FFmpeg make before each conversion.
  Timing listing;
  std::vector<std::string> listArgs = {"ffmpeg"};
  for (const std::string& a : front::StreamListArguments(clip.string())) listArgs.push_back(a);
  // At least five runs are made, even with --runs 1. RunProgram is called directly, so unlike in
  // TimeRun the exit code does not matter.
  for (int run = 0; run < std::max(runs, 5); ++run) {
    const auto start = Clock::now();
    const RunResult r = RunProgram(listArgs);
    listing.Keep({Seconds(Clock::now() - start), r.cpuSeconds});
  }
  std::printf("stream listing before each conversion (best of %d): %.3f s wall, %.3f s cpu\n\n", std::max(runs, 5),
              listing.wall, listing.cpu);

  std::printf("%-11s %8s %8s %7s %8s %8s %8s %8s %7s\n", "format", "direct", "front", "ratio", "job", "job/dir",
              "cpu dir", "cpu frnt", "cpu +");

  for (int index : formats) {
    const fs::path out = dir / ("bench" + Utf16ToUtf8(OutputSuffix(index)));
    const transcoder::TCommandLine command =
        BuildCommandLine(front16, clip.u16string(), out.u16string(), jpConvert, index, bitrate);
    std::vector<std::string> viaFront = Utf8Args(command);
    // The same FFmpeg command the front runs (the fitted picture of the
    // fixed frames, PSP's silent track), planned as the front plans it and
    // started directly, so that "cpu +" is the front's stream listing and
    // relaying.
    const front::FfmpegRun planned =
        front::PlanFfmpegRun(std::vector<std::string>(viaFront.begin() + 1, viaFront.end()),
                             [](const std::vector<std::string>& listArgs, front::StreamListing& listing) {
                               // Called by the planner when it needs the streams of a source. This
                               // happens once per format and outside the timed runs, so the direct
                               // figures hold no listing while the front figures do.
                               std::vector<std::string> argv = {"ffmpeg"};
                               argv.insert(argv.end(), listArgs.begin(), listArgs.end());
                               listing.Feed(RunProgram(argv).output);
                             });
    if (planned.sourceWithoutPicture) {
      std::fprintf(stderr, "%s has no picture\n", planned.sourceWithoutPicture->c_str());
      return 1;
    }
    std::vector<std::string> direct = {"ffmpeg"};
    direct.insert(direct.end(), planned.args.begin(), planned.args.end());

    Timing direct_, front_;
    double jobBest = 1e9;
    // Direct, front and job take turns within each run, so a slow change in the machine's load
    // touches all of them rather than one column.
    for (int run = 0; run < runs; ++run) {
      direct_.Keep(TimeRun(direct));
      front_.Keep(TimeRun(viaFront));
      if (job) {
        // Each job starts with an empty output folder, so no result of an earlier run can
        // influence it.
        for (const auto& e : fs::directory_iterator(outDir)) fs::remove(e.path());
        jobBest = std::min(jobBest, TimeJob(appDir, outDir, clip, index));
      }
    }
    // The dashes stay in the two job columns when --no-job is given.
    char jobText[2][16] = {"-", "-"};
    if (job) {
      std::snprintf(jobText[0], sizeof jobText[0], "%.2f", jobBest);
      std::snprintf(jobText[1], sizeof jobText[1], "%.3f", jobBest / direct_.wall);
    }
    // A ratio of 1.050 means the front took 5 % longer than FFmpeg alone. The last column is a
    // difference in CPU seconds, not a ratio.
    std::printf("%-11s %8.2f %8.2f %7.3f %8s %8s %8.2f %8.2f %7.3f\n",
                Utf16ToUtf8(kOutputFormats[index].caption).c_str(), direct_.wall, front_.wall,
                front_.wall / direct_.wall, jobText[0], jobText[1], direct_.cpu, front_.cpu, front_.cpu - direct_.cpu);
    // Shows each row as soon as it is measured, even when the output goes to a file or a pipe.
    std::fflush(stdout);
  }
  return 0;
}
