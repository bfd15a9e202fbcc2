// The Win32 toolkit on real windows (run under Wine with a display by
// e2e_win32.py): the error box for an error that escapes a handler, the
// message boxes, Application.ProcessMessages, the timer, what the controls
// answer, and the controls laid out at another resolution (the picture drawn
// for it). A watcher thread reads each message box as a person
// would see it and presses its OK button.
#include "toolkit/win32/toolkit_win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Filled in on the watcher's thread and read by the test after that thread has been joined.
struct SeenBox {
  std::wstring caption;
  std::wstring text;
  // Starts as false because FindIcon sets it to true when it finds an icon and does not write it
  // otherwise.
  bool icon = false;
  HWND owner = nullptr;
};

// EnumWindows callback that stores the first match through `p`, which points to an HWND. The
// caller sets that to null beforehand, so null afterwards means that no box is up yet.
BOOL CALLBACK FindBoxOfProcess(HWND h, LPARAM p) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  // #32770 is the window class of system dialogs. The process id keeps out dialogs of other
  // programs on the same desktop.
  if (pid == GetCurrentProcessId() && IsWindowVisible(h) && lstrcmpW(cls, L"#32770") == 0) {
    *reinterpret_cast<HWND*>(p) = h;
    // FALSE ends the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}

// Child-window callback that looks for a visible static control of the icon type that really holds
// an icon.
BOOL CALLBACK FindIcon(HWND h, LPARAM p) {
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  // Window class names do not depend on case, hence lstrcmpiW. The type of a static control is a
  // number in the low style bits, so it is masked out and compared, not tested as a flag.
  if (lstrcmpiW(cls, L"Static") == 0 && (GetWindowLongW(h, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(h) &&
      SendMessageW(h, STM_GETICON, 0, 0) != 0) {
    *reinterpret_cast<bool*>(p) = true;
  }
  // Goes on through the remaining children, which does no harm, as a later child cannot turn the
  // result back to false.
  return TRUE;
}

// Waits on another thread for the next message box, notes what it shows and
// presses OK.
class BoxWatcher {
 public:
  // The thread starts with the object, so a watcher has to be created before the call that shows
  // the box: that call blocks its own thread until OK is pressed.
  BoxWatcher()
      : thread_([this] {
          // Bounds the wait, so a box that does not appear fails the test in Seen after 60 s and
          // does not hang it.
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (std::chrono::steady_clock::now() < deadline) {
            HWND box = nullptr;
            EnumWindows(FindBoxOfProcess, reinterpret_cast<LPARAM>(&box));
            // The control with the id 0xFFFF carries the box's text. Asking for it as well passes
            // over a dialog that has none or is still being built.
            if (box && GetDlgItem(box, 0xFFFF)) {
              seen_.caption = tk::win32::WindowText(box);
              seen_.text = tk::win32::WindowText(GetDlgItem(box, 0xFFFF));
              EnumChildWindows(box, FindIcon, reinterpret_cast<LPARAM>(&seen_.icon));
              seen_.owner = GetWindow(box, GW_OWNER);
              // The click closes the box, so everything has been read by now. SendMessageW hands
              // it to the thread that owns the box and waits until it has been handled there.
              SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
              found_ = true;
              // One watcher answers one box; a second box needs a new watcher.
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }) {}
  ~BoxWatcher() {
    // Destroying a thread that is still joinable ends the program. After Seen there is nothing
    // left to join; without it, this waits for a box or for the deadline.
    if (thread_.joinable()) thread_.join();
  }
  const SeenBox& Seen() {
    // Joining first makes the notes complete and visible to this thread. It also means that Seen
    // can be called once per watcher, as a second join throws.
    thread_.join();
    EXPECT_TRUE(found_) << "no message box appeared";
    return seen_;
  }

 private:
  SeenBox seen_;
  std::atomic<bool> found_{false};
  // Declared last because members are initialised in this order: the thread uses seen_ and found_
  // as soon as it starts.
  std::thread thread_;
};

// The timer under test, for the window procedure of its owner window.
tk::win32::Timer* g_timer = nullptr;

// A window procedure takes no extra argument, so the timer reaches it through g_timer. The id is
// compared so that other timers of the window go on to the default handling.
LRESULT CALLBACK TimerOwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_TIMER && g_timer && w == g_timer->Id()) {
    g_timer->Tick();
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

class ToolkitTest : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, so the tests can rely on main_ being a real window.
  void SetUp() override {
    main_ = CreateWindowExW(0, L"STATIC", L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(main_, nullptr);
    // The tests below expect this window as the owner of the boxes the application shows.
    app_.SetMainWindow(main_);
  }
  // Runs after the test body, when the control objects local to it are gone already. Child windows
  // still left go with their parent.
  void TearDown() override { DestroyWindow(main_); }

  HWND main_ = nullptr;
  tk::win32::Application app_{L"Flickwright"};
};

TEST_F(ToolkitTest, AnErrorEscapingAHandlerIsShownAndTheProgramCarriesOn) {
  BoxWatcher watcher;
  bool ranAfter = false;
  // RunHandler returns false when an exception escaped the handler and true when it ran through,
  // as the second call shows.
  EXPECT_FALSE(tk::RunHandler(app_, [] {
    // The literal is split because a hex escape takes in all the hex digits that follow: the "c"
    // of "clip" would otherwise become part of \x9C.
    throw std::runtime_error(
        "Cannot open \xE2\x80\x9C"
        "clip.mov\xE2\x80\x9D");
  }));
  const SeenBox& box = watcher.Seen();
  EXPECT_EQ(box.caption, L"Flickwright");
  // The exception's UTF-8 bytes E2 80 9C and E2 80 9D must arrive as the curly quotes U+201C and
  // U+201D.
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
  // A fresh watcher per case, since one ends after its first box. It is created before show()
  // because show() blocks until the box is answered.
  for (const Case& c : cases) {
    BoxWatcher watcher;
    c.show();
    const SeenBox& box = watcher.Seen();
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.icon, c.icon) << c.text;
    // The owner is checked for all three boxes, as an owned box stays in front of the main window.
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
  // A message-only window: it is not displayed, yet it receives the WM_TIMER messages that the
  // timer needs a window for.
  HWND owner = CreateWindowExW(0, L"TimerOwner", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  // Timer id 7 with an interval of 100 ms. Attaching does not enable it, which the next checks
  // confirm.
  timer.Attach(owner, 7, 100);

  // Runs the application's own ProcessMessages for the given time, so the ticks counted here come
  // through that call and not through a separate message loop.
  auto pump = [&](int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      app_.ProcessMessages();
      Sleep(10);
    }
  };
  EXPECT_FALSE(timer.Enabled());
  // Three intervals long, enough for ticks to show up if the timer were running.
  pump(300);
  EXPECT_EQ(ticks, 0);
  timer.SetEnabled(true);
  // A generous limit for slow machines; the loop ends as soon as three ticks have arrived.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ticks < 3 && std::chrono::steady_clock::now() < deadline) pump(50);
  EXPECT_GE(ticks, 3);
  timer.SetEnabled(false);
  // Stopping a Windows timer does not take back a WM_TIMER already in the queue. This short pump
  // uses up such a leftover before the count is noted.
  pump(50);
  const int stopped = ticks;
  // Four more intervals, during which the count must stand still.
  pump(400);
  EXPECT_EQ(ticks, stopped);
  DestroyWindow(owner);
  // The timer is a local of this test, so the global must not keep its address.
  g_timer = nullptr;
}

TEST_F(ToolkitTest, ProcessMessagesNoticesTheQuitRequest) {
  EXPECT_FALSE(app_.Terminated());
  // Posts WM_QUIT to this thread's queue without closing a window. ProcessMessages has to
  // recognise it and remember it, since the message is gone once it has been taken out.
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
  // Leading and trailing spaces and accented letters have to come back unchanged, as they may be
  // part of a file name.
  edit.SetText(u"  Z:\\a b\\\u00e9t\u00e9.mov ");
  EXPECT_EQ(edit.GetText(), u"  Z:\\a b\\\u00e9t\u00e9.mov ");
  EXPECT_EQ(edit.Color(), tk::TColor::clWindow);
  edit.SetColor(tk::TColor::clBtnFace);
  edit.SetEnabled(false);
  EXPECT_FALSE(edit.Enabled());
  // Disabling the field must not alter the colour that was set for it.
  EXPECT_EQ(edit.Color(), tk::TColor::clBtnFace);
  {
    // The block gives the device context back before the test goes on.
    const tk::win32::WindowDc dc = tk::win32::GetWindowDc(edit.Handle());
    // GetSysColorBrush returns the system's own brush for a colour, so comparing handles is enough
    // and nothing has to be deleted.
    EXPECT_EQ(edit.CtlColor(dc.Get().object), GetSysColorBrush(COLOR_BTNFACE));
    edit.SetColor(tk::TColor::clWindow);
    EXPECT_EQ(edit.CtlColor(dc.Get().object), GetSysColorBrush(COLOR_WINDOW));
  }

  tk::win32::RadioGroup radio;
  const std::wstring items[] = {L"A", L"B", L"C", L"D", L"E"};
  // Five items in two columns, without a selection at first.
  radio.Create(main_, {0, 70, 280, 69}, L"Format", 12, font, items, 5, 2, 200);
  EXPECT_EQ(radio.ItemIndex(), -1);
  radio.SetItemIndex(3);
  EXPECT_EQ(radio.ItemIndex(), 3);
  for (int i = 0; i < 5; ++i) {
    // The tab stop sits on the chosen item alone, so the Tab key enters the group at the current
    // choice.
    EXPECT_EQ((GetWindowLongW(radio.Item(i), GWL_STYLE) & WS_TABSTOP) != 0, i == 3) << "item " << i;
  }
  // Columns are filled first: three items in the first column, two in the second.
  RECT r0, r2, r3;
  // Five items in two columns need three rows, so items 0 to 2 share a left edge, and item 3
  // starts the second column level with item 0.
  GetWindowRect(radio.Item(0), &r0);
  GetWindowRect(radio.Item(2), &r2);
  GetWindowRect(radio.Item(3), &r3);
  EXPECT_EQ(r0.left, r2.left);
  EXPECT_GT(r2.top, r0.top);
  EXPECT_GT(r3.left, r0.left);
  EXPECT_EQ(r3.top, r0.top);
  radio.SetEnabled(false);
  EXPECT_FALSE(radio.Enabled());
  // Disabling the group has to reach the buttons too, because Windows does not grey out siblings
  // or children by itself.
  EXPECT_FALSE(IsWindowEnabled(radio.Item(4)));

  tk::win32::ProgressBar bar;
  bar.Create(group.Handle(), {8, 44, 200, 12}, 13, 0, 100);
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Max(), 100);
  bar.SetPosition(42);
  EXPECT_EQ(bar.Position(), 42);
  // The upper end of the range is itself a valid position.
  bar.SetPosition(100);
  EXPECT_EQ(bar.Position(), 100);
}

// A picture file of one colour (BGR), as the Windows Imaging Component reads
// it: a 32-bit BMP, opaque.
std::string Bmp(int width, int height, COLORREF colour) {
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = width;
  // A negative height means that the rows are stored from top to bottom.
  info.biHeight = -height;
  info.biPlanes = 1;
  // Four bytes per pixel keep a row a multiple of four bytes long, as the format demands, so no
  // padding is needed at the row ends.
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  // A BMP pixel is stored as blue, green, red and one spare byte.
  const std::string pixel{static_cast<char>(GetBValue(colour)), static_cast<char>(GetGValue(colour)),
                          static_cast<char>(GetRValue(colour)), static_cast<char>(0)};
  std::string pixels;
  for (int i = 0; i < width * height; ++i) pixels += pixel;
  file.bfType = 0x4D42;  // "BM"
  // The pixels follow directly after the two headers: 14 + 40 = 54 bytes. A picture of 40 by 20
  // has 3200 bytes of pixels, which makes a file of 3254.
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
  return std::string(reinterpret_cast<const char*>(&file), sizeof(file)) +
         std::string(reinterpret_cast<const char*>(&info), sizeof(info)) + pixels;
}

// The colour a window paints at x, y (into a bitmap of its own, so that
// nothing on screen is in the way).
COLORREF PaintedAt(HWND hwnd, int x, int y) {
  RECT r;
  GetClientRect(hwnd, &r);
  const tk::win32::WindowDc screen = tk::win32::GetWindowDc(nullptr);
  const tk::win32::MemoryDc dc(CreateCompatibleDC(screen.Get().object));
  // Made from the screen's context on purpose: a new memory context holds a monochrome bitmap of
  // one pixel, and a bitmap compatible with that would lose the colours.
  const tk::win32::BitmapOwner bitmap(CreateCompatibleBitmap(screen.Get().object, r.right, r.bottom));
  // Declared after the bitmap and the context, so it is destroyed before them; a bitmap should not
  // be deleted while it is selected.
  const tk::win32::Selection selected = tk::win32::Select(dc.Get(), bitmap.Get());
  // Asks the window to draw its client area into the given context, and returns when that is done.
  SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
  return GetPixel(dc.Get(), x, y);
}

TEST(PictureChoice, TheDrawingForAResolutionIsItsOwnElseTheNextLargerElseTheLargest) {
  const char bytes[] = "x";
  const std::vector<tk::Picture> pictures{{100, bytes, 1}, {150, bytes, 1}, {200, bytes, 1}};
  const struct {
    int dpi;
    int percent;
  } cases[] = {{72, 100}, {96, 100}, {97, 150}, {120, 150}, {144, 150}, {145, 200}, {192, 200}, {288, 200}};
  // The scale needed is dpi / 96. At 97 dpi that is just over 100 percent, so 150 is chosen; 144
  // needs exactly 150; 145 needs 151 and gets 200; 288 would need 300 and takes the largest there
  // is.
  for (const auto& c : cases) {
    const tk::Picture* chosen = tk::ChoosePicture(pictures, c.dpi);
    ASSERT_NE(chosen, nullptr) << c.dpi;
    EXPECT_EQ(chosen->percent, c.percent) << "at " << c.dpi << " dpi";
  }
  // A drawing without bytes is passed over; with none left there is nothing.
  EXPECT_EQ(tk::ChoosePicture({{100, bytes, 1}, {200, nullptr, 0}}, 192)->percent, 100);
  // The single entry has no bytes, so the result is null and a caller must be ready for that.
  EXPECT_EQ(tk::ChoosePicture({{100, nullptr, 0}}, 96), nullptr);
}

TEST_F(ToolkitTest, AnImageShowsItsDesignSizeScaledFromTheDrawingForTheResolution) {
  // Each drawing in a colour of its own, so that the one drawn tells itself.
  const std::string red = Bmp(40, 20, RGB(255, 0, 0));
  // Twice the size of the red one: the same design size of 40 by 20, drawn for 200 percent.
  const std::string blue = Bmp(80, 40, RGB(0, 0, 255));
  const std::vector<tk::Picture> pictures{{100, red.data(), static_cast<unsigned long>(red.size())},
                                          {200, blue.data(), static_cast<unsigned long>(blue.size())}};
  // The Windows Imaging Component is a COM server, as in the program.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  // Declared before the image, so it is destroyed after it, and COM stays up for as long as the
  // image may hold its objects.
  struct ComUser {
    ~ComUser() { CoUninitialize(); }
  } com;
  tk::win32::Image image;
  ASSERT_TRUE(image.Create(main_, 3, 4, pictures, 96, 20));
  // At 120 dpi the size is 40 * 120 / 96 = 50 by 25. That needs 125 percent, so the 200 percent
  // drawing is scaled down. The last case goes back to 96 dpi to show that the smaller drawing is
  // picked again.
  const struct {
    int dpi, width, height, percent;
    COLORREF colour;
  } cases[] = {
      {96, 40, 20, 100, RGB(255, 0, 0)},  {120, 50, 25, 200, RGB(0, 0, 255)},  {144, 60, 30, 200, RGB(0, 0, 255)},
      {192, 80, 40, 200, RGB(0, 0, 255)}, {288, 120, 60, 200, RGB(0, 0, 255)}, {96, 40, 20, 100, RGB(255, 0, 0)},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(image.Place(5, 6, c.dpi)) << c.dpi;
    RECT r;
    GetWindowRect(image.Handle(), &r);
    // Turns the screen rectangle into the main window's client coordinates, which Place works in.
    // A RECT is passed as its two corner points.
    MapWindowPoints(nullptr, main_, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right - r.left, c.width) << "at " << c.dpi << " dpi";
    EXPECT_EQ(r.bottom - r.top, c.height) << "at " << c.dpi << " dpi";
    EXPECT_EQ(image.ShownPercent(), c.percent) << "at " << c.dpi << " dpi";
    // The centre is far from the edges, where scaling could blend in other colours, so an exact
    // comparison works.
    EXPECT_EQ(PaintedAt(image.Handle(), c.width / 2, c.height / 2), c.colour) << "at " << c.dpi << " dpi";
  }
}

TEST_F(ToolkitTest, ControlsLaidOutAgainAtAnotherResolutionKeepTheirContent) {
  // A negative height asks for that height of the characters themselves, so -22 gives letters
  // twice the size of -11.
  auto font = [](int height) {
    return tk::win32::FontOwner(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                            DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
  };
  // Both fonts are declared before the controls and so outlive them. A control is told which font
  // to use but does not own it.
  const tk::win32::FontOwner small = font(-11), large = font(-22);
  // Rectangle of a window in the client coordinates of its parent, so the results can be compared
  // with the positions given to Create and Place.
  auto rectOf = [this](HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };

  // The web label takes its caption's size in each font.
  tk::win32::Label label;
  label.Create(main_, 2, 3, L"www.flickwright.example", 21, small.Get(), nullptr);
  const RECT before = rectOf(label.Handle());
  label.Place(4, 6, large.Get());
  const RECT after = rectOf(label.Handle());
  EXPECT_EQ(after.left, 4);
  EXPECT_EQ(after.top, 6);
  // More than one and a half times is asked for, not exactly double, because glyph widths are
  // rounded and do not grow in strict proportion.
  EXPECT_GT(after.right - after.left, 3 * (before.right - before.left) / 2);
  EXPECT_GT(after.bottom - after.top, 3 * (before.bottom - before.top) / 2);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label.Handle(), WM_GETFONT, 0, 0)), large.Get());
  EXPECT_EQ(tk::win32::WindowText(label.Handle()), L"www.flickwright.example");

  // The radio group's margins scale with the resolution; the choice stays.
  tk::win32::RadioGroup radio;
  const std::wstring items[] = {L"A", L"B", L"C", L"D"};
  radio.Create(main_, {0, 0, 280, 69}, L"Format", 22, small.Get(), items, 4, 2, 300, 96);
  radio.SetItemIndex(2);
  // The left margin is 8 pixels at 96 dpi and has to become 16 at 192.
  EXPECT_EQ(rectOf(radio.Item(0)).left, 8);
  radio.Place({0, 0, 560, 138}, large.Get(), 192);
  EXPECT_EQ(rectOf(radio.Item(0)).left, 16);
  // Four items in two columns make two rows, so item 2 heads the second column, at 16 + (560 - 20)
  // / 2 = 286.
  EXPECT_EQ(rectOf(radio.Item(2)).left, 16 + (560 - 20) / 2);
  // The last item of a column must still fit within the group's height in the larger font.
  EXPECT_LE(rectOf(radio.Item(3)).bottom, 138);
  EXPECT_EQ(radio.ItemIndex(), 2);
  for (int i = 0; i < 4; ++i) {
    // The buttons are windows of their own, so the new font has to be sent to all four.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(radio.Item(i), WM_GETFONT, 0, 0)), large.Get()) << i;
  }
}

}  // namespace
