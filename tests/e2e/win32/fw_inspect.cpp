// The end-to-end tests' eyes on the Windows program: a console program that
// reads one command per line on standard input and answers each with one line
// of JSON on standard output. It only looks (and, for the system's own
// requests such as the end-of-session query, sends what the system would);
// the tests drive the program with real pointer clicks and key presses.
//
//   main                  the main window: caption, client size, position
//   controls              every control of the main window, depth first
//   dialogs               the program's other visible top-level windows,
//                         each with its controls (message boxes, pickers)
//   send <hwnd> <msg> <wParam> <lParam>
//                         SendMessageTimeout, answers the result
//   post <hwnd> <msg> <wParam> <lParam>
//   register <name>       the number of a registered window message (what
//                         the shell sends, such as TaskbarButtonCreated)
//   move <hwnd> <x> <y>   moves a top-level window (as a person drags a
//                         dialog aside)
//   exists <hwnd>
//   window <title>        a visible top-level window of any program by its
//                         title (an installer's), with its controls, or null
//   top <hwnd>            a top-level window with its controls, or null
//   dpichange <hwnd> <dpi> [<left> <top> <width> <height>]
//                         what Windows does when a window moves to a monitor
//                         of that resolution: asks the window for its size
//                         there (WM_GETDPISCALEDSIZE; a scaled guess where it
//                         does not answer), then sends WM_DPICHANGED with the
//                         rectangle at the window's place, or the one given;
//                         answers the rectangle sent
//   ideal <hwnd>          the size a button needs for its caption in its own
//                         font (BCM_GETIDEALSIZE), [0,0] where it cannot tell
//   extent <height> <underline> <text>
//                         the size of a line of text in Tahoma of that height
//   processes             the names of all running processes
//   kill <name>           ends the processes of that executable name (the
//                         tests' way of ending a transcoder that waits)
//   drives                the drives Wine has, as GetLogicalDrives gives them
//   quit
#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>
// clang-format on

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/unique_handle_win32.h"
#include "toolkit/win32/gdi_owners_win32.h"

namespace {

constexpr wchar_t kMainClass[] = L"TFlickwrightForm";

std::string Json(const std::wstring& s) {
  std::string out = "\"";
  for (wchar_t c : s) {
    if (c == L'"' || c == L'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out + "\"";
}

std::string Handle(HWND h) { return std::to_string(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(h))); }

std::wstring ClassOf(HWND h) {
  wchar_t buf[256] = {};
  GetClassNameW(h, buf, 256);
  return buf;
}

std::wstring TextOf(HWND h) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return L"";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(h, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                      &copied);
  text.resize(copied);
  return text;
}

LRESULT Send(HWND h, UINT msg, WPARAM w, LPARAM l) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(h, msg, w, l, SMTO_ABORTIFHUNG, 5000, &result)) return -1;
  return static_cast<LRESULT>(result);
}

std::string Rect(const RECT& r) {
  return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
         std::to_string(r.bottom - r.top) + "]";
}

// One window as JSON: class, id, text, states, screen rectangle, rectangle in
// its parent's client area, and what its kind adds.
std::string Describe(HWND h) {
  const std::wstring cls = ClassOf(h);
  RECT wr;
  GetWindowRect(h, &wr);
  RECT inParent = wr;
  HWND parent = GetParent(h);
  if (parent && (GetWindowLongW(h, GWL_STYLE) & WS_CHILD))
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&inParent), 2);
  const LONG style = GetWindowLongW(h, GWL_STYLE);
  std::ostringstream o;
  o << "{\"hwnd\":" << Handle(h) << ",\"parent\":" << Handle(parent) << ",\"class\":" << Json(cls)
    << ",\"id\":" << GetDlgCtrlID(h) << ",\"text\":" << Json(TextOf(h))
    << ",\"enabled\":" << (IsWindowEnabled(h) ? "true" : "false")
    << ",\"visible\":" << (IsWindowVisible(h) ? "true" : "false") << ",\"style\":" << static_cast<unsigned long>(style)
    << ",\"exstyle\":" << static_cast<unsigned long>(GetWindowLongW(h, GWL_EXSTYLE)) << ",\"screen\":" << Rect(wr)
    << ",\"rect\":" << Rect(inParent);
  if (lstrcmpiW(cls.c_str(), L"Button") == 0) {
    o << ",\"check\":" << Send(h, BM_GETCHECK, 0, 0) << ",\"dlgcode\":" << Send(h, WM_GETDLGCODE, 0, 0);
  }
  if (lstrcmpiW(cls.c_str(), PROGRESS_CLASSW) == 0) {
    o << ",\"pos\":" << Send(h, PBM_GETPOS, 0, 0) << ",\"min\":" << Send(h, PBM_GETRANGE, TRUE, 0)
      << ",\"max\":" << Send(h, PBM_GETRANGE, FALSE, 0);
  }
  o << "}";
  return o.str();
}

// Children in z-order (tab order), depth first.
void Descendants(HWND parent, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    out.push_back(c);
    Descendants(c, out);
  }
}

HWND MainWindow() { return FindWindowW(kMainClass, nullptr); }

// The window with the keyboard focus on the window's thread.
HWND Focus(HWND h) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

std::string DescribeMain() {
  HWND h = MainWindow();
  if (!h) return "{\"found\":false}";
  RECT cr;
  GetClientRect(h, &cr);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  RECT wr;
  GetWindowRect(h, &wr);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  std::ostringstream o;
  o << "{\"found\":true,\"hwnd\":" << Handle(h) << ",\"pid\":" << pid << ",\"caption\":" << Json(TextOf(h))
    << ",\"client\":[" << cr.right << "," << cr.bottom << "],\"origin\":[" << origin.x << "," << origin.y
    << "],\"window\":" << Rect(wr) << ",\"style\":" << static_cast<unsigned long>(GetWindowLongW(h, GWL_STYLE))
    << ",\"enabled\":" << (IsWindowEnabled(h) ? "true" : "false")
    << ",\"visible\":" << (IsWindowVisible(h) ? "true" : "false") << ",\"iconic\":" << (IsIconic(h) ? "true" : "false")
    << ",\"foreground\":" << Handle(GetForegroundWindow()) << ",\"focus\":" << Handle(Focus(h))
    << ",\"icon\":" << (Send(h, WM_GETICON, ICON_BIG, 0) || GetClassLongPtrW(h, GCLP_HICON) ? "true" : "false") << "}";
  return o.str();
}

std::string DescribeControls() {
  HWND h = MainWindow();
  if (!h) return "null";
  std::vector<HWND> all;
  Descendants(h, all);
  std::string out = "[";
  for (size_t i = 0; i < all.size(); ++i) out += (i ? "," : "") + Describe(all[i]);
  return out + "]";
}

struct TopLevels {
  DWORD pid;
  HWND main;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectTop(HWND h, LPARAM p) {
  auto* t = reinterpret_cast<TopLevels*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == t->pid && h != t->main && IsWindowVisible(h)) t->windows.push_back(h);
  return TRUE;
}

// A top-level window with its owner, its client's place and its controls.
std::string DescribeTop(HWND d) {
  std::vector<HWND> children;
  Descendants(d, children);
  POINT origin{0, 0};
  ClientToScreen(d, &origin);
  std::string out = "{\"window\":" + Describe(d) + ",\"owner\":" + Handle(GetWindow(d, GW_OWNER)) + ",\"origin\":[" +
                    std::to_string(origin.x) + "," + std::to_string(origin.y) + "],\"controls\":[";
  for (size_t k = 0; k < children.size(); ++k) out += (k ? "," : "") + Describe(children[k]);
  return out + "]}";
}

struct Titled {
  std::wstring title;
  HWND found;
};

BOOL CALLBACK FindTitled(HWND h, LPARAM p) {
  auto* t = reinterpret_cast<Titled*>(p);
  if (!IsWindowVisible(h) || TextOf(h) != t->title) return TRUE;
  t->found = h;
  return FALSE;
}

// The visible top-level window of that title (a program may keep hidden
// ones of the same), or null.
std::string DescribeTitled(const std::wstring& title) {
  Titled t{title, nullptr};
  EnumWindows(FindTitled, reinterpret_cast<LPARAM>(&t));
  return t.found ? DescribeTop(t.found) : "null";
}

std::string DescribeDialogs() {
  HWND main = MainWindow();
  if (!main) return "[]";
  TopLevels t{0, main, {}};
  GetWindowThreadProcessId(main, &t.pid);
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&t));
  std::string out = "[";
  for (size_t i = 0; i < t.windows.size(); ++i) out += (i ? "," : "") + DescribeTop(t.windows[i]);
  return out + "]";
}

std::string DescribeProcesses() {
  std::string out = "[";
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.Valid()) return "[]";
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  bool first = true;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    out += (first ? "" : ",") + Json(entry.szExeFile);
    first = false;
  }
  return out + "]";
}

int KillProcesses(const std::wstring& name) {
  int killed = 0;
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.Valid()) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    if (lstrcmpiW(entry.szExeFile, name.c_str()) != 0) continue;
    const UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
    if (process.Valid()) killed += TerminateProcess(process.Get(), 1) ? 1 : 0;
  }
  return killed;
}

// Memory in another process, for the messages whose parameter points to a
// structure: the system copies none of them between processes, and the
// window reads the structure where it lives.
class RemoteMemory {
 public:
  RemoteMemory(HWND window, size_t size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_.Reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
    if (process_.Valid())
      address_ = VirtualAllocEx(process_.Get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteMemory() {
    if (address_) VirtualFreeEx(process_.Get(), address_, 0, MEM_RELEASE);
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  bool Valid() const { return address_ != nullptr; }
  LPARAM Address() const { return reinterpret_cast<LPARAM>(address_); }
  bool Write(const void* data) { return WriteProcessMemory(process_.Get(), address_, data, size_, nullptr) != FALSE; }
  bool Read(void* data) { return ReadProcessMemory(process_.Get(), address_, data, size_, nullptr) != FALSE; }

 private:
  UniqueHandle process_;
  void* address_ = nullptr;
  size_t size_;
};

constexpr UINT kGetDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE

std::string DpiChange(HWND h, int dpi, const RECT* given) {
  RECT wr;
  if (!GetWindowRect(h, &wr) || dpi <= 0) return "null";
  RECT suggested{};
  bool answered = false;
  if (given) {
    suggested = *given;
  } else {
    // Where the window does not answer, the system keeps its size (and
    // the window fits itself).
    SIZE size{wr.right - wr.left, wr.bottom - wr.top};
    RemoteMemory remote(h, sizeof(SIZE));
    if (remote.Valid() && remote.Write(&size) && Send(h, kGetDpiScaledSize, dpi, remote.Address()) == TRUE &&
        remote.Read(&size)) {
      answered = true;
    }
    suggested = RECT{wr.left, wr.top, wr.left + size.cx, wr.top + size.cy};
  }
  RemoteMemory remote(h, sizeof(RECT));
  if (!remote.Valid() || !remote.Write(&suggested)) return "null";
  Send(h, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), remote.Address());
  return "{\"answered\":" + std::string(answered ? "true" : "false") + ",\"rect\":" + Rect(suggested) + "}";
}

std::string IdealSize(HWND h) {
  SIZE size{0, 0};
  RemoteMemory remote(h, sizeof(SIZE));
  if (!remote.Valid() || !remote.Write(&size) || Send(h, BCM_GETIDEALSIZE, 0, remote.Address()) != TRUE ||
      !remote.Read(&size)) {
    size = SIZE{0, 0};
  }
  return "[" + std::to_string(size.cx) + "," + std::to_string(size.cy) + "]";
}

std::string Extent(int height, bool underline, const std::wstring& text) {
  const tk::win32::FontOwner font(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, underline ? TRUE : FALSE, FALSE,
                                              DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                              DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
  const tk::win32::WindowDc dc = tk::win32::GetWindowDc(nullptr);
  const tk::win32::Selection selected = tk::win32::Select(dc.Get().object, font.Get());
  RECT r{0, 0, 0, 0};
  DrawTextW(dc.Get().object, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return "[" + std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top) + "]";
}

std::string ReadLine(bool& eof) {
  std::string line;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    char c;
    DWORD n = 0;
    if (!ReadFile(in, &c, 1, &n, nullptr) || n == 0) {
      eof = true;
      return line;
    }
    if (c == '\n') return line;
    if (c != '\r') line += c;
  }
}

void WriteLine(const std::string& s) {
  const std::string line = s + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  FlushFileBuffers(GetStdHandle(STD_OUTPUT_HANDLE));
}

}  // namespace

int main() {
  bool eof = false;
  while (!eof) {
    const std::string line = ReadLine(eof);
    if (line.empty()) continue;
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "main") {
      WriteLine(DescribeMain());
    } else if (command == "controls") {
      WriteLine(DescribeControls());
    } else if (command == "dialogs") {
      WriteLine(DescribeDialogs());
    } else if (command == "send" || command == "post") {
      unsigned long long hwnd = 0, msg = 0, w = 0;
      long long l = 0;
      in >> hwnd >> msg >> w >> l;
      HWND h = reinterpret_cast<HWND>(static_cast<UINT_PTR>(hwnd));
      if (command == "send") {
        WriteLine(std::to_string(
            static_cast<long long>(Send(h, static_cast<UINT>(msg), static_cast<WPARAM>(w), static_cast<LPARAM>(l)))));
      } else {
        WriteLine(PostMessageW(h, static_cast<UINT>(msg), static_cast<WPARAM>(w), static_cast<LPARAM>(l)) ? "true"
                                                                                                          : "false");
      }
    } else if (command == "register") {
      std::string name;
      in >> name;
      WriteLine(std::to_string(RegisterWindowMessageW(std::wstring(name.begin(), name.end()).c_str())));
    } else if (command == "move") {
      unsigned long long hwnd = 0;
      int x = 0, y = 0;
      in >> hwnd >> x >> y;
      WriteLine(SetWindowPos(reinterpret_cast<HWND>(static_cast<UINT_PTR>(hwnd)), nullptr, x, y, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)
                    ? "true"
                    : "false");
    } else if (command == "exists") {
      unsigned long long hwnd = 0;
      in >> hwnd;
      WriteLine(IsWindow(reinterpret_cast<HWND>(static_cast<UINT_PTR>(hwnd))) ? "true" : "false");
    } else if (command == "window") {
      std::string rest;
      std::getline(in, rest);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      WriteLine(DescribeTitled(std::wstring(rest.begin(), rest.end())));
    } else if (command == "top") {
      unsigned long long hwnd = 0;
      in >> hwnd;
      HWND h = reinterpret_cast<HWND>(static_cast<UINT_PTR>(hwnd));
      WriteLine(IsWindow(h) ? DescribeTop(h) : "null");
    } else if (command == "dpichange") {
      unsigned long long hwnd = 0;
      int dpi = 0;
      in >> hwnd >> dpi;
      RECT given{};
      int left, top, width, height;
      const bool explicitRect = static_cast<bool>(in >> left >> top >> width >> height);
      if (explicitRect) given = RECT{left, top, left + width, top + height};
      WriteLine(DpiChange(reinterpret_cast<HWND>(static_cast<UINT_PTR>(hwnd)), dpi, explicitRect ? &given : nullptr));
    } else if (command == "ideal") {
      unsigned long long hwnd = 0;
      in >> hwnd;
      WriteLine(IdealSize(reinterpret_cast<HWND>(static_cast<UINT_PTR>(hwnd))));
    } else if (command == "extent") {
      int height = 0, underline = 0;
      in >> height >> underline;
      std::string rest;
      std::getline(in, rest);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      WriteLine(Extent(height, underline != 0, std::wstring(rest.begin(), rest.end())));
    } else if (command == "processes") {
      WriteLine(DescribeProcesses());
    } else if (command == "kill") {
      std::string name;
      in >> name;
      WriteLine(std::to_string(KillProcesses(std::wstring(name.begin(), name.end()))));
    } else if (command == "drives") {
      WriteLine(std::to_string(GetLogicalDrives()));
    } else if (command == "quit") {
      break;
    } else {
      WriteLine("{\"error\":\"unknown command\"}");
    }
  }
  return 0;
}
