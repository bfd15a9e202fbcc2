// The Windows front under Wine, with the scripted transcoder standing in as
// ffmpeg.exe beside it (Debian's FFmpeg is no Windows program): the program's
// command lines reach it mapped and quoted right, its text comes back
// rewritten and in the OEM code page, its exit code passes through, it ends
// with the front, and a whole job runs through the program's own launcher.

// windows.h comes before the headers that build on it.
#include <windows.h>
// clang-format off
#include <tlhelp32.h>
// clang-format on

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "base/text.h"
#include "base/unique_handle_win32.h"
#include "base/wide_win32.h"
#include "build_settings.h"
#include "front/windows_command_line.h"
#include "job/flickwright_form.h"
#include "scripted_record.h"
#include "support/front_paths.h"
#include "support/headless_toolkit.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"
#include "transcoder/child_process_win32.h"
#include "transcoder/files.h"
#include "transcoder/process.h"

namespace fronttest {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

using testwait::WaitUntil;

// A program started with one command line, its output on a pipe.
class Started {
 public:
  explicit Started(const std::u16string& commandLine) {
    UniqueHandle writeEnd;
    transcoder::MakeChildPipe(read_, writeEnd, transcoder::ChildEnd::kWrite);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd.Get();
    startup.hStdError = writeEnd.Get();
    PROCESS_INFORMATION info{};
    started_ = transcoder::CreateChild(nullptr, ToWide(commandLine), nullptr, CREATE_NO_WINDOW, startup, info);
    if (started_) {
      process_.Reset(info.hProcess);
      const UniqueHandle thread(info.hThread);
      pid_ = info.dwProcessId;
    }
  }

  // A test that stops early leaves nothing running: the front (and with it,
  // through its job, its FFmpeg) is ended.
  ~Started() {
    if (started_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.Get(), 1);
      WaitForSingleObject(process_.Get(), 10000);
    }
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  bool Ok() const { return started_; }
  DWORD Pid() const { return pid_; }
  HANDLE Process() const { return process_.Get(); }

  // Reads what waits; false once the pipe has ended.
  bool Pump() {
    DWORD waiting = 0;
    if (!PeekNamedPipe(read_.Get(), nullptr, 0, nullptr, &waiting, nullptr)) return false;
    if (waiting > 0) {
      std::string buffer(waiting, '\0');
      DWORD got = 0;
      if (ReadFile(read_.Get(), buffer.data(), waiting, &got, nullptr)) output_.append(buffer, 0, got);
    }
    return true;
  }
  const std::string& Output() const { return output_; }

  // Reads to the end and gives the exit code.
  int Finish() {
    WaitUntil([&] { return !Pump(); });
    WaitForSingleObject(process_.Get(), 60000);
    DWORD code = 0;
    GetExitCodeProcess(process_.Get(), &code);
    return static_cast<int>(code);
  }

 private:
  UniqueHandle read_;
  UniqueHandle process_;
  bool started_ = false;
  DWORD pid_ = 0;
  std::string output_;
};

// Processes started by `parent` from a file of this name (a console host may
// be there too).
std::vector<DWORD> ChildrenOf(DWORD parent, const std::wstring& exeName) {
  std::vector<DWORD> children;
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    if (entry.th32ParentProcessID == parent && entry.th32ProcessID != parent &&
        _wcsicmp(entry.szExeFile, exeName.c_str()) == 0) {
      children.push_back(entry.th32ProcessID);
    }
  }
  return children;
}

// Processes still alive (running or suspended) whose program is `exe`.
std::vector<DWORD> StandInsAlive(const fs::path& exe) {
  std::vector<DWORD> alive;
  const std::wstring name = exe.filename().wstring();
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    if (_wcsicmp(entry.szExeFile, name.c_str()) != 0) continue;
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ProcessID));
    if (!process.Get() || WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0) continue;
    wchar_t image[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    // A process whose program cannot be read counts as ours.
    if (QueryFullProcessImageNameW(process.Get(), 0, image, &size) && _wcsicmp(image, exe.wstring().c_str()) != 0) {
      continue;
    }
    alive.push_back(entry.th32ProcessID);
  }
  return alive;
}

class WindowsFront : public ::testing::Test {
 protected:
  WindowsFront() {
    SetEnvironmentVariableW(L"FW_SCRIPTED_SCRIPT", nullptr);
    SetEnvironmentVariableW(L"FW_SCRIPTED_RECORD", nullptr);
    fs::create_directories(app);
    fs::create_directories(clips);
    fs::create_directories(out);
    fs::copy_file(fs::path(ToWide(BuiltFront())), front);
    fs::copy_file(fs::path(ToWide(BuiltScriptedTranscoder())), ffmpeg);
    std::ofstream(source, std::ios::binary) << std::string(1000, 'm');
  }
  void Script(const std::string& text) {
    std::ofstream(fs::path(ffmpeg.wstring() + L".script"), std::ios::binary) << text;
  }

  std::vector<scripted::StartRecord> Records() const {
    std::ifstream in(fs::path(ffmpeg.wstring() + L".record"), std::ios::binary);
    return scripted::ParseRecords(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }

  transcoder::TCommandLine Command(TJobPhase phase, int index = 0, const std::u16string& bitrate = u"") const {
    return BuildCommandLine(FromWide(front.wstring()), FromWide(source.wstring()), FromWide(output.wstring()), phase,
                            index, bitrate);
  }

  testfiles::TempFolder folder{"fw-front"};
  fs::path root = folder.Path();
  fs::path app = root / L"app folder";
  fs::path clips = root / L"clips \u00e9t\u00e9";
  fs::path out = root / L"out";
  fs::path front = app / L"Flickwright.dll";
  fs::path ffmpeg = app / L"ffmpeg.exe";
  fs::path source = clips / L"my clip \u00fc.mov";
  fs::path output = out / L"my clip \u00fc.mp4";
};

const char kReports[] =
    "probe:\n"
    "probe-report 00:00:03.00 1200\n"
    "convert:\n"
    "text frame=    1 fps=0.0 q=0.0 size=       0KiB time=-00:00:00.02 bitrate=N/A speed=N/A\\r\n"
    "sleep 20\n"
    "text frame=   38 fps=0.0 q=2.0 size=     256KiB time=00:00:01.50 bitrate=1398.1kbits/s\\r\n"
    "text frame=   75 fps=0.0 q=2.0 Lsize=    512KiB time=00:00:03.00 bitrate=1398.1kbits/s\\n\n"
    "raw caf\\xC3\\xA9 \\xE2\\x82\\xAC\\n\n"
    "output 2000\n";

TEST_F(WindowsFront, ProgramLinesReachFfmpegMappedAndItsTextComesBackAsTheProgramReadsIt) {
  Script(std::string(kReports) + "exit 3\n");
  Started probe(Command(jpProbe).text);
  ASSERT_TRUE(probe.Ok());
  EXPECT_EQ(probe.Finish(), 0);
  EXPECT_NE(probe.Output().find("Duration: 00:00:03.00, start: 0.000000, bitrate: 1200 kb/s"), std::string::npos)
      << probe.Output();

  Started conversion(Command(jpConvert, 0, u"3204").text);
  ASSERT_TRUE(conversion.Ok());
  EXPECT_EQ(conversion.Finish(), 3);  // FFmpeg's exit code
  const std::string& text = conversion.Output();
  EXPECT_NE(text.find("time=-0.02 bitrate=N/A"), std::string::npos) << text;
  EXPECT_NE(text.find("time=1.50 bitrate="), std::string::npos) << text;
  EXPECT_NE(text.find("time=3.00 bitrate="), std::string::npos) << text;
  // FFmpeg's UTF-8 arrives in the OEM code page the program decodes.
  EXPECT_NE(text.find(NarrowWide(L"caf\u00e9 \u20ac\n", CP_OEMCP)), std::string::npos) << text;

  // FFmpeg was started with the program's pieces, each one whole.
  // The probe, the listing of the source's streams the front has made
  // before a conversion, and the conversion, adapted to the listed movie
  // (its streams mapped, its rate and length, its sound laid from the start).
  const auto records = Records();
  ASSERT_EQ(records.size(), 3u);
  ASSERT_EQ(records[0].size(), 1u);  // one command line per run
  const std::string ffmpegPath = Utf16ToUtf8(FromWide(ffmpeg.wstring()));
  const std::string src = Utf16ToUtf8(FromWide(source.wstring()));
  EXPECT_EQ(front::SplitWindowsCommandLine(records[0][0]), (Args{ffmpegPath, "-hide_banner", "-nostdin", "-i", src}));
  EXPECT_EQ(front::SplitWindowsCommandLine(records[1][0]), (Args{ffmpegPath, "-hide_banner", "-nostdin", "-i", src}));
  EXPECT_EQ(front::SplitWindowsCommandLine(records[2][0]),
            (Args{ffmpegPath,
                  "-hide_banner",
                  "-nostdin",
                  "-i",
                  src,
                  "-y",
                  "-vcodec",
                  "mpeg4",
                  "-b:v",
                  "801k",
                  "-acodec",
                  "aac",
                  "-ab",
                  "128000",
                  "-ar",
                  "48000",
                  "-ac",
                  "2",
                  "-map",
                  "0:0",
                  "-vf",
                  "fps=25:start_time=0,tpad=stop_mode=clone:stop_duration=3.00,trim=end=3.00",
                  "-map",
                  "0:1",
                  "-af",
                  "aresample=async=1:min_hard_comp=0.02:first_pts=0",
                  Utf16ToUtf8(FromWide(output.wstring()))}));
}

TEST_F(WindowsFront, WithoutFfmpegItSaysSoAndFails) {
  fs::remove(ffmpeg);
  Started probe(Command(jpProbe).text);
  ASSERT_TRUE(probe.Ok());
  EXPECT_NE(probe.Finish(), 0);
  EXPECT_NE(probe.Output().find("FFmpeg was not found"), std::string::npos) << probe.Output();
}

// The stand-in's answer to the front's listing of the source, then a
// conversion that waits until it is ended.
const char kHangingConversion[] = "probe:\nprobe-report\nconvert:\nhang\n";

TEST_F(WindowsFront, FfmpegEndsWhenTheFrontIsTerminated) {
  Script(kHangingConversion);
  Started conversion(Command(jpConvert, 3).text);
  ASSERT_TRUE(conversion.Ok());
  // The converting stand-in has really run once its record (after the
  // listing's) exists; only then is it certain to be the one that must end
  // with the front.
  ASSERT_TRUE(WaitUntil([&] { return Records().size() == 2; }));
  // The listing's stand-in has ended; the converting one runs.
  UniqueHandle child;
  for (DWORD pid : ChildrenOf(conversion.Pid(), L"ffmpeg.exe")) {
    UniqueHandle candidate(OpenProcess(SYNCHRONIZE, FALSE, pid));
    if (candidate.Get() && WaitForSingleObject(candidate.Get(), 0) == WAIT_TIMEOUT) {
      ASSERT_EQ(child.Get(), nullptr) << "two stand-ins run at once";
      child = std::move(candidate);
    }
  }
  ASSERT_NE(child.Get(), nullptr);
  TerminateProcess(conversion.Process(), 1);
  EXPECT_EQ(WaitForSingleObject(child.Get(), 30000), static_cast<DWORD>(WAIT_OBJECT_0));
}

// Something FFmpeg started may keep its console open after FFmpeg has ended
// (under Wine the console host started for it does, now and then). The front
// ends with FFmpeg all the same, and takes the leftover with it.
TEST_F(WindowsFront, EndsWithFfmpegWhileSomethingItStartedHoldsItsConsole) {
  const fs::path childPid = root / L"child.pid";
  Script("probe:\nprobe-report\nconvert:\ntext frame=1 time=00:00:01.00 bitrate=1.0kbits/s\\n\nchild " +
         Utf16ToUtf8(FromWide(childPid.wstring())) + "\nsleep 200\nexit 4\n");
  Started conversion(Command(jpConvert, 0, u"3204").text);
  ASSERT_TRUE(conversion.Ok());
  // Without the front's end, Finish would wait on the pipe the leftover holds.
  EXPECT_EQ(conversion.Finish(), 4);
  EXPECT_NE(conversion.Output().find("time=1.00 bitrate="), std::string::npos) << conversion.Output();
  std::ifstream pidFile(childPid);
  DWORD pid = 0;
  ASSERT_TRUE(pidFile >> pid) << "the stand-in started nothing";
  UniqueHandle child(OpenProcess(SYNCHRONIZE, FALSE, pid));
  EXPECT_TRUE(!child.Get() || WaitForSingleObject(child.Get(), 30000) == WAIT_OBJECT_0);
}

// Fronts ended at every moment of their start, FFmpeg's creation included:
// no stand-in may be left, running or suspended.
TEST_F(WindowsFront, FfmpegNeverOutlivesAFrontEndedWhileItStarts) {
  Script(kHangingConversion);
  // How long the front takes to have its FFmpeg running, so that the ends
  // below fall before, during and after that moment.
  DWORD startMs = 0;
  {
    const DWORD before = GetTickCount();
    Started conversion(Command(jpConvert, 3).text);
    ASSERT_TRUE(conversion.Ok());
    ASSERT_TRUE(WaitUntil([&] { return Records().size() == 2; }));
    startMs = GetTickCount() - before;
  }
  constexpr int kRounds = 60;
  for (int i = 0; i < kRounds; ++i) {
    Started conversion(Command(jpConvert, 3).text);
    ASSERT_TRUE(conversion.Ok());
    Sleep(startMs * 3 / 2 * static_cast<DWORD>(i) / kRounds);
    TerminateProcess(conversion.Process(), 1);
    WaitForSingleObject(conversion.Process(), 10000);
  }
  std::vector<DWORD> left;
  const bool none = WaitUntil([&] {
    left = StandInsAlive(ffmpeg);
    return left.empty();
  });
  EXPECT_TRUE(none) << left.size() << " stand-ins outlived their front";
  std::printf(
      "the front had its converting FFmpeg running after %lu ms; %d fronts ended in that time started "
      "%zu stand-ins (listings and conversions)\n",
      static_cast<unsigned long>(startMs), kRounds, Records().size() - 2);
  for (DWORD pid : left) {
    UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
    if (process.Get()) TerminateProcess(process.Get(), 1);
  }
}

// On x64 Windows the 64-bit FFmpeg beside the front runs (the stand-in in
// its place); on other Windows ffmpeg.exe. One that cannot start (a file that
// is no program) gives way to ffmpeg.exe; one that started and failed is not
// run again by another: its exit code is the job's.
TEST_F(WindowsFront, On64BitWindowsTheX64FfmpegRunsAndOnlyOneThatCannotStartGivesWay) {
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  const bool x64Windows = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
  const fs::path x64 = app / L"ffmpeg-x64.exe";
  auto records = [](const fs::path& exe) {
    std::ifstream in(fs::path(exe.wstring() + L".record"), std::ios::binary);
    return scripted::ParseRecords(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  };
  auto forget = [](const fs::path& exe) { fs::remove(fs::path(exe.wstring() + L".record")); };

  fs::copy_file(ffmpeg, x64);
  std::ofstream(fs::path(x64.wstring() + L".script"), std::ios::binary) << kReports << "exit 3\n";
  Script(kReports);
  {
    Started conversion(Command(jpConvert, 0, u"3204").text);
    ASSERT_TRUE(conversion.Ok());
    // The listing and the conversion, both by the one chosen.
    EXPECT_EQ(conversion.Finish(), x64Windows ? 3 : 0) << conversion.Output();
    EXPECT_EQ(records(x64).size(), x64Windows ? 2u : 0u);
    EXPECT_EQ(Records().size(), x64Windows ? 0u : 2u);
  }

  struct Broken {
    const char* what;
    std::string bytes;
  };
  const Broken broken[] = {
      {"text", "this is no program\r\n"},
      {"a cut-off program",
       [&] {
         std::ifstream in(ffmpeg, std::ios::binary);
         return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()).substr(0, 4096);
       }()},
  };
  for (const Broken& b : broken) {
    forget(x64);
    forget(ffmpeg);
    fs::remove(x64);
    std::ofstream(x64, std::ios::binary) << b.bytes;
    Started conversion(Command(jpConvert, 0, u"3204").text);
    ASSERT_TRUE(conversion.Ok());
    EXPECT_EQ(conversion.Finish(), 0) << b.what << ": " << conversion.Output();
    EXPECT_EQ(Records().size(), 2u) << b.what;
    EXPECT_NE(conversion.Output().find("time=3.00 bitrate="), std::string::npos)
        << b.what << ": " << conversion.Output();
  }

  // Neither can start: both are named.
  forget(ffmpeg);
  fs::remove(ffmpeg);
  std::ofstream(ffmpeg, std::ios::binary) << "no program either\r\n";
  Started conversion(Command(jpConvert, 0, u"3204").text);
  ASSERT_TRUE(conversion.Ok());
  EXPECT_EQ(conversion.Finish(), 126);
  const std::string both = "FFmpeg could not be started: " + Utf16ToUtf8(FromWide(x64.wstring())) + ", nor " +
                           Utf16ToUtf8(FromWide(ffmpeg.wstring()));
  const std::string one = "FFmpeg could not be started: " + Utf16ToUtf8(FromWide(ffmpeg.wstring()));
  EXPECT_NE(conversion.Output().find(NarrowWide(WidenBytes(x64Windows ? both : one), CP_OEMCP)), std::string::npos)
      << conversion.Output();
}

// The whole job as the Windows program runs it: its launcher starts this
// front exactly as the tool file, and the front the stand-in FFmpeg.
TEST_F(WindowsFront, AJobThroughTheProgramsLauncherSucceeds) {
  Script(kReports);
  headless::Window w;
  std::unique_ptr<transcoder::TFileSystem> files = transcoder::MakeNativeFileSystem();
  std::unique_ptr<transcoder::TTranscoderLauncher> launcher = transcoder::MakeNativeLauncher();
  TFlickwrightForm form(
      w.Controls(), TFormServices{w.Application, *files, w.FolderBrowser, *launcher},
      TFormSettings{FromWide((app / L"Flickwright.exe").wstring()), u"https://www.flickwright.example/", kWindowsPaths,
                    build_settings::kToolIdentity, kInvariantFormat});
  int barAtMessage = -1;
  w.Application.onMessage = [&](const headless::Message&) { barAtMessage = w.ProgressBar.position; };
  tk::RunHandler(w.Application, [&] { form.FormCreate(); });
  w.SourceEdit.text = FromWide(source.wstring());
  w.FolderBrowser.answers.push_back(FromWide(out.wstring()));
  tk::RunHandler(w.Application, [&] { form.ConvertButtonClick(); });
  EXPECT_TRUE(WaitUntil([&] {
    tk::RunHandler(w.Application, [&] { form.TimerTimer(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    return !w.Timer.enabled;
  }));
  tk::RunHandler(w.Application, [&] { form.FormDestroy(); });

  ASSERT_EQ(w.Application.messages.size(), 1u);
  EXPECT_EQ(w.Application.messages[0].text, u"Success saving as \"" + FromWide(output.wstring()) + u"\".");
  EXPECT_EQ(barAtMessage, w.ProgressBar.max);
  EXPECT_EQ(fs::file_size(output), 2000u);
  const auto records = Records();
  ASSERT_EQ(records.size(), 3u);  // probe, listing, conversion
  EXPECT_NE(records[2][0].find(" -acodec aac "), std::string::npos) << records[2][0];
}

}  // namespace
}  // namespace fronttest
