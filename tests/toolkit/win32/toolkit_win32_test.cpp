// The Win32 toolkit on real windows (run under Wine with a display by
// e2e_win32.py): the error box for an error that escapes a handler, the
// message boxes, Application.ProcessMessages, the timer, and what the
// controls answer. A watcher thread reads each message box as a person
// would see it and presses its OK button.
#include "toolkit/win32/toolkit_win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// A test that expects a message box starts a BoxWatcher before showing it, because the box is
// modal and holds the test's thread until the watcher's click closes it. The watcher's thread
// fills a SeenBox with what it found, and Seen joins that thread before handing the result back
// for comparison. The fixture gives every test a visible main window and an Application tied to
// it, which is why the boxes are expected to have that window as owner. WM_TIMER reaches the timer
// under test through a plain window procedure and a global pointer, so that pointer has to be set
// while the timer lives and cleared before it goes.
struct SeenBox {
  std::wstring caption;
  std::wstring text;
  bool icon = false;
  HWND owner = nullptr;
};

// Takes the first visible top-level window of this process whose class is the system's dialog
// class, #32770, and returns FALSE to end the enumeration there. If nothing matches, the caller's
// handle stays null, so it must be null beforehand.
BOOL CALLBACK FindBoxOfProcess(HWND h, LPARAM p) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  if (pid == GetCurrentProcessId() && IsWindowVisible(h) && lstrcmpW(cls, L"#32770") == 0) {
    *reinterpret_cast<HWND*>(p) = h;
    return FALSE;
  }
  return TRUE;
}

// Sets the flag when a visible static control of the icon type really holds an icon. The type is
// compared under SS_TYPEMASK because those style bits form one number, not separate flags. The
// flag is never set back to false, so it must start false, as SeenBox::icon does.
BOOL CALLBACK FindIcon(HWND h, LPARAM p) {
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  if (lstrcmpiW(cls, L"Static") == 0 && (GetWindowLongW(h, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(h) &&
      SendMessageW(h, STM_GETICON, 0, 0) != 0) {
    *reinterpret_cast<bool*>(p) = true;
  }
  return TRUE;
}

// Waits on another thread for the next message box, notes what it shows and
// presses OK.
class BoxWatcher {
 public:
  // Polls every 50 ms, since the box appears some time after the thread starts. After 60 seconds
  // without one the thread ends with found_ still false, which Seen reports as a failure.
  BoxWatcher()
      : thread_([this] {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (std::chrono::steady_clock::now() < deadline) {
            HWND box = nullptr;
            EnumWindows(FindBoxOfProcess, reinterpret_cast<LPARAM>(&box));
            // Other dialogs share the class #32770. The control with the id 0xFFFF holds the
            // message text, so asking for it picks out a message box that already has its text
            // control.
            if (box && GetDlgItem(box, 0xFFFF)) {
              seen_.caption = tk::win32::WindowText(box);
              seen_.text = tk::win32::WindowText(GetDlgItem(box, 0xFFFF));
              EnumChildWindows(box, FindIcon, reinterpret_cast<LPARAM>(&seen_.icon));
              seen_.owner = GetWindow(box, GW_OWNER);
              // The click closes the box, so everything about it has to be read before this call.
              SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
              found_ = true;
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }) {}
  // Seen has usually joined the thread already. A test that leaves without calling it still has to
  // join here, because destroying a joinable std::thread ends the program.
  ~BoxWatcher() {
    if (thread_.joinable()) thread_.join();
  }
  // Call this once per watcher: a second join would throw. The join also makes it sound to read
  // seen_ without a lock, as the thread that wrote it has ended.
  const SeenBox& Seen() {
    thread_.join();
    EXPECT_TRUE(found_) << "no message box appeared";
    return seen_;
  }

 private:
  SeenBox seen_;
  std::atomic<bool> found_{false};
  // Must stay the last member. Members are initialised in the order of declaration, and the thread
  // uses seen_ and found_ as soon as it starts.
  std::thread thread_;
};

// The timer under test, for the window procedure of its owner window.
tk::win32::Timer* g_timer = nullptr;

// WM_TIMER carries the timer's id in its WPARAM, so only the message of the timer under test
// becomes a Tick. Everything else, including what arrives while the window is being created, goes
// to the default procedure.
LRESULT CALLBACK TimerOwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_TIMER && g_timer && w == g_timer->Id()) {
    g_timer->Tick();
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // STATIC is a class the system provides, so the fixture needs no class registration of its
    // own.
    main_ = CreateWindowExW(0, L"STATIC", L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(main_, nullptr);
    app_.SetMainWindow(main_);
  }
  void TearDown() override { DestroyWindow(main_); }

  HWND main_ = nullptr;
  tk::win32::Application app_{L"Flickwright"};
};

TEST_F(ToolkitTest, AnErrorEscapingAHandlerIsShownAndTheProgramCarriesOn) {
  BoxWatcher watcher;
  bool ranAfter = false;
  EXPECT_FALSE(tk::RunHandler(app_, [] {
    // The literal is split after \x9C because a hex escape takes in every hex digit that follows,
    // and the "c" of "clip" is one.
    throw std::runtime_error(
        "Cannot open \xE2\x80\x9C"
        "clip.mov\xE2\x80\x9D");
  }));
  const SeenBox& box = watcher.Seen();
  EXPECT_EQ(box.caption, L"Flickwright");
  EXPECT_EQ(box.text, L"Cannot open \u201Cclip.mov\u201D");
  EXPECT_TRUE(box.icon);
  EXPECT_EQ(box.owner, main_);
  EXPECT_TRUE(tk::RunHandler(app_, [&] { ranAfter = true; }));
  EXPECT_TRUE(ranAfter);
}

TEST_F(ToolkitTest, MessageBoxesCarryTheirCaptionsAndIcons) {
  struct Case {
    std::function<void()> show;
    const wchar_t* caption;
    const wchar_t* text;
    bool icon;
  } cases[] = {
      {[&] { app_.ShowMessage(u"Please select one output video format."); }, L"Flickwright",
       L"Please select one output video format.", false},
      {[&] { app_.MessageBox(u"The source video file not exists.", u"ERROR", tk::TMsgIcon::Error); }, L"ERROR",
       L"The source video file not exists.", true},
      {[&] { app_.MessageBox(u"Success saving as \"x\".", u"INFORMATION", tk::TMsgIcon::Information); }, L"INFORMATION",
       L"Success saving as \"x\".", true},
  };
  for (const Case& c : cases) {
    // A new watcher for each case, since one watcher handles a single box.
    BoxWatcher watcher;
    c.show();
    const SeenBox& box = watcher.Seen();
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.icon, c.icon) << c.text;
    EXPECT_EQ(box.owner, main_);
  }
}

TEST_F(ToolkitTest, TimerTicksOnlyWhileEnabledAndProcessMessagesDeliversThem) {
  tk::win32::Timer timer;
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  // The timer's messages go to a window whose procedure hands them back.
  g_timer = &timer;
  WNDCLASSW wc{};
  wc.lpfnWndProc = TimerOwnerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TimerOwner";
  RegisterClassW(&wc);
  // A message-only window: it is never shown, yet its messages arrive through the thread's queue
  // like others.
  HWND owner = CreateWindowExW(0, L"TimerOwner", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  timer.Attach(owner, 7, 100);

  auto pump = [&](int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      app_.ProcessMessages();
      Sleep(10);
    }
  };
  EXPECT_FALSE(timer.Enabled());
  // Three intervals of 100 ms, long enough for a timer that was wrongly running to tick.
  pump(300);
  EXPECT_EQ(ticks, 0);
  timer.SetEnabled(true);
  // Waits for the third tick rather than for a fixed time, so a slow machine does not fail the
  // test; 30 seconds is the limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ticks < 3 && std::chrono::steady_clock::now() < deadline) pump(50);
  EXPECT_GE(ticks, 3);
  timer.SetEnabled(false);
  // Stopping a timer does not take back a WM_TIMER already in the queue. This pump lets such a
  // message through before the count is noted.
  pump(50);
  const int stopped = ticks;
  pump(400);
  EXPECT_EQ(ticks, stopped);
  DestroyWindow(owner);
  g_timer = nullptr;
}

TEST_F(ToolkitTest, ProcessMessagesNoticesTheQuitRequest) {
  EXPECT_FALSE(app_.Terminated());
  // This only marks the thread's queue; the application learns of it when ProcessMessages reads
  // the queue.
  PostQuitMessage(3);
  app_.ProcessMessages();
  EXPECT_TRUE(app_.Terminated());
}

TEST_F(ToolkitTest, ControlsAnswerWhatTheJobAsks) {
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  tk::win32::GroupBox group;
  group.Create(main_, {0, 0, 280, 60}, L"Convert", 10, font);
  group.SetCaption(u"Convert to \"D:\\Out\\clip.mp4\" ...");
  EXPECT_EQ(group.Caption(), u"Convert to \"D:\\Out\\clip.mp4\" ...");

  tk::win32::Edit edit;
  edit.Create(group.Handle(), {8, 20, 200, 21}, 11, font, true);
  // The spaces at both ends and the accented letters must come back unchanged: the control neither
  // trims nor narrows the text.
  edit.SetText(u"  Z:\\a b\\\u00e9t\u00e9.mov ");
  EXPECT_EQ(edit.GetText(), u"  Z:\\a b\\\u00e9t\u00e9.mov ");
  EXPECT_EQ(edit.Color(), tk::TColor::clWindow);
  edit.SetColor(tk::TColor::clBtnFace);
  edit.SetEnabled(false);
  EXPECT_FALSE(edit.Enabled());
  EXPECT_EQ(edit.Color(), tk::TColor::clBtnFace);
  {
    const tk::win32::WindowDc dc = tk::win32::GetWindowDc(edit.Handle());
    // GetSysColorBrush returns the system's own shared brush for a colour, so comparing handles is
    // enough.
    EXPECT_EQ(edit.CtlColor(dc.Get().object), GetSysColorBrush(COLOR_BTNFACE));
    edit.SetColor(tk::TColor::clWindow);
    EXPECT_EQ(edit.CtlColor(dc.Get().object), GetSysColorBrush(COLOR_WINDOW));
  }

  tk::win32::RadioGroup radio;
  const std::wstring items[] = {L"A", L"B", L"C", L"D", L"E"};
  radio.Create(main_, {0, 70, 280, 69}, L"Format", 12, font, items, 5, 2, 200);
  EXPECT_EQ(radio.ItemIndex(), -1);
  radio.SetItemIndex(3);
  EXPECT_EQ(radio.ItemIndex(), 3);
  for (int i = 0; i < 5; ++i) {
    // Only the chosen button is a tab stop, so Tab enters the group at the selection.
    EXPECT_EQ((GetWindowLongW(radio.Item(i), GWL_STYLE) & WS_TABSTOP) != 0, i == 3) << "item " << i;
  }
  // Columns are filled first: three items in the first column, two in the second.
  RECT r0, r2, r3;
  GetWindowRect(radio.Item(0), &r0);
  GetWindowRect(radio.Item(2), &r2);
  GetWindowRect(radio.Item(3), &r3);
  EXPECT_EQ(r0.left, r2.left);
  EXPECT_GT(r2.top, r0.top);
  EXPECT_GT(r3.left, r0.left);
  EXPECT_EQ(r3.top, r0.top);
  radio.SetEnabled(false);
  EXPECT_FALSE(radio.Enabled());
  // Disabling the group must reach the windows of its buttons too; the last one is checked.
  EXPECT_FALSE(IsWindowEnabled(radio.Item(4)));

  tk::win32::ProgressBar bar;
  bar.Create(group.Handle(), {8, 44, 200, 12}, 13, 0, 100);
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Max(), 100);
  bar.SetPosition(42);
  EXPECT_EQ(bar.Position(), 42);
  bar.SetPosition(100);
  EXPECT_EQ(bar.Position(), 100);
}

}  // namespace
