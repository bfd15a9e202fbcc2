// The main window on Win32: the form's components as child windows of one
// top-level window (group boxes parent their controls), the dialog manager's
// keyboard handling, and the window's messages (commands, colours, cursors,
// ticks, drops, closing, the session's end) routed to the form.
#include "window/main_window_win32.h"

#include <string>
#include <utility>
#include <vector>

#include "build_settings.h"

namespace window {

namespace {

constexpr wchar_t kWindowClass[] = L"TFlickwrightForm";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
constexpr UINT_PTR kTimerId = 1;
// Control ids stay clear of IDOK and IDCANCEL, which the dialog manager sends
// for Enter and Esc.
constexpr int kFirstControlId = 100;
constexpr int kFirstFormatItemId = 200;
// Windows 10 1703's question before a window moves to a monitor of another
// resolution; the Windows 7 headers do not name it.
constexpr UINT kGetDpiScaledSize = 0x02E4;

// The logo, drawn for each scale (resources/make_artwork.py).
struct LogoPicture {
  const wchar_t* resource;
  int percent;
};
constexpr LogoPicture kLogoPictures[] = {
    {L"LOGO", 100}, {L"LOGO_125", 125}, {L"LOGO_150", 150}, {L"LOGO_175", 175}, {L"LOGO_200", 200}};

std::wstring Wide(const char16_t* text) { return text ? ToWide(text) : std::wstring(); }

// Moves or stretches one side of a control by the parent's growth: anchored
// at both ends it stretches, at the far end it moves, at neither it keeps
// its place in the middle.
void Follow(int& position, int& size, int growth, bool nearAnchor, bool farAnchor) {
  if (nearAnchor && farAnchor) {
    size += growth;
  } else if (farAnchor) {
    position += growth;
  } else if (!nearAnchor) {
    position += growth / 2;
  }
}

// The first file of a drop, or nothing.
std::wstring FirstDroppedFile(HDROP drop) {
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  if (length == 0) return {};
  std::wstring path(length + 1, L'\0');
  const UINT copied = DragQueryFileW(drop, 0, path.data(), length + 1);
  path.resize(copied <= length ? copied : 0);
  return path;
}

}  // namespace

MainWindow::MainWindow(tk::win32::Application& app) : app_(app) {}

MainWindow::~MainWindow() {
  Detach();
  form_.reset();
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

bool MainWindow::Create(HINSTANCE instance) {
  instance_ = instance;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, L"MAINICON");
  small_icon_.Reset(static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                  GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
  wc.hIconSm = small_icon_.Get();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&wc)) return false;

  // The designed client size, scaled; the frame is added around it. The
  // window is made at the system's resolution; which monitor it opens on,
  // and so its resolution, is known once it exists.
  dpi_ = tk::win32::SystemDpi();
  RECT r =
      tk::win32::WindowRectForClient(Scale(layout::kClientWidth), Scale(layout::kClientHeight), kStyle, kExStyle, dpi_);
  hwnd_ = CreateWindowExW(kExStyle, kWindowClass, Wide(layout::kCaption).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, this);
  if (!hwnd_) return false;
  const int monitorDpi = tk::win32::WindowDpi(hwnd_);
  if (monitorDpi != dpi_) {
    dpi_ = monitorDpi;
    FitClient();
  }
  SetIcons();
  app_.SetMainWindow(hwnd_);
  BuildControls(instance);
  // Files dropped from Explorer, anywhere on the window.
  DragAcceptFiles(hwnd_, TRUE);

  folder_browser_.Owner = hwnd_;
  desktop_ = std::make_unique<tk::win32::Desktop>(hwnd_);
  form_ = std::make_unique<TFlickwrightForm>(Controls(*this), services_.With(app_, folder_browser_, *desktop_),
                                             NativeFormSettings(kWindowsPaths));
  Attach();
  // Every component exists and carries its settings: the form's OnCreate.
  tk::RunHandler(app_, [this] { form_->FormCreate(); });
  return true;
}

tk::win32::Bounds MainWindow::Scaled(const layout::ControlLayout& c) const {
  return tk::win32::Bounds{Scale(c.left), Scale(c.top), Scale(c.width), Scale(c.height)};
}

HWND MainWindow::ParentWindow(layout::Parent parent) const {
  switch (parent) {
    case layout::Parent::SourceGroupBox:
      return SourceGroupBox.Handle();
    case layout::Parent::ProgressGroupBox:
      return ProgressGroupBox.Handle();
    default:
      return hwnd_;
  }
}

void MainWindow::MakeFonts() {
  const std::wstring fontName = Wide(layout::kFontName);
  const int fontHeight = Scale(layout::kFontHeight);
  auto makeFont = [&](bool underline) {
    return tk::win32::FontOwner(CreateFontW(fontHeight, 0, 0, 0, FW_NORMAL, FALSE, underline ? TRUE : FALSE, FALSE,
                                            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                            DEFAULT_PITCH | FF_DONTCARE, fontName.c_str()));
  };
  font_ = makeFont(false);
  label_font_ = makeFont(layout::kWebLabelUnderline);
}

void MainWindow::SetIcons() {
  // The icon group holds a 32 and a 16 pixel image; the system picks and
  // scales the one nearest to the size asked for.
  auto load = [this](int width, int height) {
    return tk::win32::IconOwner(
        static_cast<HICON>(LoadImageW(instance_, L"MAINICON", IMAGE_ICON, tk::win32::SystemMetric(width, dpi_),
                                      tk::win32::SystemMetric(height, dpi_), LR_DEFAULTCOLOR)));
  };
  tk::win32::IconOwner icon = load(SM_CXICON, SM_CYICON);
  tk::win32::IconOwner small = load(SM_CXSMICON, SM_CYSMICON);
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon.Get()));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Get()));
  // The icons shown before are freed only now that the window shows others.
  icon_ = std::move(icon);
  icon_small_ = std::move(small);
}

void MainWindow::BuildControls(HINSTANCE instance) {
  MakeFonts();
  const HFONT font = font_.Get();
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  int id = kFirstControlId;
  for (size_t i = 0; i < layout::kControls.size(); ++i) {
    const layout::ControlLayout& c = layout::kControls[i];
    const HWND parent = ParentWindow(c.parent);
    const tk::win32::Bounds b = Scaled(c);
    const bool tabStop = c.tabOrder >= 0;
    tk::win32::Control* created = nullptr;
    switch (c.kind) {
      case layout::Kind::Image: {
        // Shown at the picture's own size (the control sizes itself to it).
        std::vector<tk::Picture> pictures;
        for (const LogoPicture& logo : kLogoPictures) {
          pictures.push_back(
              tk::win32::ResourcePicture(instance, logo.resource, MAKEINTRESOURCEW(10) /* RT_RCDATA */, logo.percent));
        }
        LogoImage.Create(parent, b.left, b.top, std::move(pictures), dpi_, id);
        created = &LogoImage;
        break;
      }
      case layout::Kind::Label:
        WWWLabel.Create(parent, b.left, b.top, Wide(build_settings::kWebCaption), id, label_font_.Get(),
                        LoadCursorW(nullptr, IDC_HAND));
        created = &WWWLabel;
        break;
      case layout::Kind::GroupBox:
        GroupBoxOf(c).Create(parent, b, Wide(c.caption), id, font);
        created = &GroupBoxOf(c);
        break;
      case layout::Kind::Edit:
        SourceEdit.Create(parent, b, id, font, tabStop);
        SourceEdit.SetText(c.caption ? c.caption : u"");
        created = &SourceEdit;
        break;
      case layout::Kind::Button:
        ButtonOf(c).Create(parent, b, Wide(c.caption), id, font, tabStop);
        created = &ButtonOf(c);
        break;
      case layout::Kind::RadioGroup: {
        std::wstring items[kOutputFormats.size()];
        for (size_t k = 0; k < kOutputFormats.size(); ++k) items[k] = Wide(kOutputFormats[k].caption);
        FormatRadioGroup.Create(parent, b, Wide(c.caption), id, font, items, static_cast<int>(kOutputFormats.size()),
                                layout::kFormatColumns, kFirstFormatItemId, dpi_);
        FormatRadioGroup.SetItemIndex(layout::kFormatItemIndex);
        created = &FormatRadioGroup;
        break;
      }
      case layout::Kind::ProgressBar:
        ProgressBar.Create(parent, b, id, layout::kProgressMin, layout::kProgressMax);
        created = &ProgressBar;
        break;
    }
    if (created && created->Handle()) {
      RECT wr;
      GetWindowRect(created->Handle(), &wr);
      placed_[i] = Placed{created->Handle(), tk::win32::Bounds{b.left, b.top, wr.right - wr.left, wr.bottom - wr.top}};
    }
    ++id;
  }
  ArrangeTabOrder();

  Timer.Attach(hwnd_, kTimerId, layout::kTimerIntervalMs);

  OpenDialog.Filter = Wide(layout::kOpenFilter);
  OpenDialog.FilterIndex = layout::kOpenFilterIndex;
  OpenDialog.DefaultExt = Wide(layout::kOpenDefaultExt);
  OpenDialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING;
  OpenDialog.Owner = hwnd_;
}

void MainWindow::LayOut() {
  growth_ = SIZE{0, 0};
  const HFONT font = font_.Get();
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (size_t i = 0; i < layout::kControls.size(); ++i) {
    const layout::ControlLayout& c = layout::kControls[i];
    Placed& p = placed_[i];
    if (!p.hwnd) continue;
    const tk::win32::Bounds b = Scaled(c);
    switch (c.kind) {
      case layout::Kind::Image:
        LogoImage.Place(b.left, b.top, dpi_);
        break;
      case layout::Kind::Label:
        WWWLabel.Place(b.left, b.top, label_font_.Get());
        break;
      case layout::Kind::RadioGroup:
        FormatRadioGroup.Place(b, font, dpi_);
        break;
      default:
        tk::win32::Place(p.hwnd, b, font);
        break;
    }
    RECT wr;
    GetWindowRect(p.hwnd, &wr);
    p.bounds = tk::win32::Bounds{b.left, b.top, wr.right - wr.left, wr.bottom - wr.top};
  }
}

void MainWindow::FitClient() {
  // The frame is fixed: the client area is the design's, whatever size the
  // frame itself takes at this resolution. The window keeps its top left.
  RECT wr, cr;
  GetWindowRect(hwnd_, &wr);
  GetClientRect(hwnd_, &cr);
  const int dw = Scale(layout::kClientWidth) - cr.right;
  const int dh = Scale(layout::kClientHeight) - cr.bottom;
  if (dw == 0 && dh == 0) return;
  SetWindowPos(hwnd_, nullptr, 0, 0, wr.right - wr.left + dw, wr.bottom - wr.top + dh,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::ChangeDpi(int dpi, const RECT& suggested) {
  if (dpi <= 0) return;
  dpi_ = dpi;
  // The fonts of the old resolution stay until every control has its new one.
  tk::win32::FontOwner oldFont = std::move(font_);
  tk::win32::FontOwner oldLabelFont = std::move(label_font_);
  MakeFonts();
  LayOut();
  // The window goes where the system suggests, which keeps a window being
  // dragged under the pointer. The size suggested is the one the window
  // answered (kGetDpiScaledSize) where the system asks, else a scaled guess;
  // the client is fitted to the design either way. A minimised window has no
  // client to fit: it is fitted when restored.
  if (IsIconic(hwnd_)) {
    fit_on_restore_ = true;
  } else {
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    FitClient();
    ApplyAnchors();
  }
  SetIcons();
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void MainWindow::ArrangeTabOrder() {
  // The dialog manager walks the controls of a parent in z-order: put the
  // tab stops of each parent in their tab order, ahead of the rest.
  for (layout::Parent parent :
       {layout::Parent::Window, layout::Parent::SourceGroupBox, layout::Parent::ProgressGroupBox}) {
    HWND previous = HWND_TOP;
    for (int order = 0; order < static_cast<int>(layout::kControls.size()); ++order) {
      for (size_t i = 0; i < layout::kControls.size(); ++i) {
        const layout::ControlLayout& c = layout::kControls[i];
        if (c.parent != parent || c.tabOrder != order || !placed_[i].hwnd) continue;
        SetWindowPos(placed_[i].hwnd, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = placed_[i].hwnd;
      }
    }
  }
}

void MainWindow::ApplyAnchors() {
  // With the fixed frame the client keeps its designed size; this only acts
  // when the system gave the window another one, or gives back the designed
  // one after another (for a moment, on a move to a monitor of another
  // resolution).
  RECT rc;
  GetClientRect(hwnd_, &rc);
  const int dw = rc.right - Scale(layout::kClientWidth);
  const int dh = rc.bottom - Scale(layout::kClientHeight);
  if (dw == growth_.cx && dh == growth_.cy) return;
  growth_ = SIZE{dw, dh};
  struct Delta {
    int w = 0, h = 0;
  } deltas[3];
  deltas[static_cast<int>(layout::Parent::Window)] = {dw, dh};
  auto place = [&](size_t i, bool groups) {
    const layout::ControlLayout& c = layout::kControls[i];
    const Placed& p = placed_[i];
    const bool isGroup = c.kind == layout::Kind::GroupBox || c.kind == layout::Kind::RadioGroup;
    if (!p.hwnd || isGroup != groups) return;
    const Delta d = deltas[static_cast<int>(c.parent)];
    tk::win32::Bounds b = p.bounds;
    Follow(b.left, b.width, d.w, c.anchors & layout::akLeft, c.anchors & layout::akRight);
    Follow(b.top, b.height, d.h, c.anchors & layout::akTop, c.anchors & layout::akBottom);
    MoveWindow(p.hwnd, b.left, b.top, b.width, b.height, TRUE);
    if (c.kind == layout::Kind::GroupBox) {
      deltas[static_cast<int>(layout::ParentFor(c))] = {b.width - p.bounds.width, b.height - p.bounds.height};
    }
  };
  for (size_t i = 0; i < placed_.size(); ++i) place(i, true);
  for (size_t i = 0; i < placed_.size(); ++i) place(i, false);
}

void MainWindow::Attach() {
  TFlickwrightForm& form = *form_;
  OpenButton.OnClick = [this, &form] { tk::RunHandler(app_, [&form] { form.OpenButtonClick(); }); };
  ConvertButton.OnClick = [this, &form] { tk::RunHandler(app_, [&form] { form.ConvertButtonClick(); }); };
  CloseButton.OnClick = [this, &form] { tk::RunHandler(app_, [&form] { form.CloseButtonClick(); }); };
  WWWLabel.OnClick = [this, &form] { tk::RunHandler(app_, [&form] { form.WWWLabelClick(); }); };
  Timer.OnTimer = [this, &form] { tk::RunHandler(app_, [&form] { form.TimerTimer(); }); };
}

void MainWindow::Detach() {
  OpenButton.OnClick = ConvertButton.OnClick = CloseButton.OnClick = WWWLabel.OnClick = Timer.OnTimer = nullptr;
}

void MainWindow::Show(int showCommand) {
  ShowWindow(hwnd_, showCommand);
  UpdateWindow(hwnd_);
  if (GetActiveWindow() == hwnd_ && !GetFocus()) FocusFirstControl();
}

void MainWindow::FocusFirstControl() {
  HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  SetFocus(first ? first : hwnd_);
}

void MainWindow::OpenSourceFile(const std::wstring& path) {
  if (form_) tk::RunHandler(app_, [this, &path] { form_->OpenSourceFile(FromWide(path)); });
}

void MainWindow::Close() {
  // Closing goes the way of every other close request, through the query.
  if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

bool MainWindow::QueryClose() {
  bool canClose = true;
  if (form_ && !tk::RunHandler(app_, [this, &canClose] { form_->FormCloseQuery(canClose); })) canClose = false;
  return canClose;
}

LRESULT CALLBACK MainWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MainWindow* self = nullptr;
  if (msg == WM_NCCREATE) {
    self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    tk::win32::EnableNonClientScaling(hwnd);
  } else {
    self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return self->HandleMessage(msg, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND hwnd = hwnd_;
  // A registered message, not a constant: it cannot be a case of the switch.
  if (msg == tk::win32::Desktop::TaskbarButtonCreatedMessage()) {
    if (desktop_) desktop_->TaskbarButtonCreated();
    return 0;
  }
  switch (msg) {
    case WM_COMMAND: {
      if (lParam) {
        if (tk::win32::Control* c = tk::win32::Control::FromHandle(reinterpret_cast<HWND>(lParam))) {
          c->Command(HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        }
        return 0;
      }
      // Enter, as the dialog manager reports it: there is no default button,
      // so it only presses a push button that has the focus. Esc (IDCANCEL)
      // does nothing.
      if (LOWORD(wParam) == IDOK) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus) && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)) {
          SendMessageW(focus, BM_CLICK, 0, 0);
        }
      }
      return 0;
    }
    case WM_NEXTDLGCTL: {
      // Moves the focus as a dialog would, for the dialog manager's
      // requests to move it (Wine's IsDialogMessage moves it itself).
      HWND next = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(hwnd_, GetFocus(), wParam ? TRUE : FALSE);
      if (next) {
        SetFocus(next);
        if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(next, EM_SETSEL, 0, -1);
      }
      return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (tk::win32::Control* c = tk::win32::Control::FromHandle(reinterpret_cast<HWND>(lParam))) {
        if (HBRUSH brush = c->CtlColor(reinterpret_cast<HDC>(wParam))) return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case WM_SETCURSOR:
      // The application-wide cursor wins over every control's own.
      if (app_.ApplyScreenCursor()) return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        if (tk::win32::Control* c = tk::win32::Control::FromHandle(reinterpret_cast<HWND>(wParam))) {
          if (HCURSOR cursor = c->Cursor()) {
            SetCursor(cursor);
            return TRUE;
          }
        }
      }
      break;
    case WM_TIMER:
      if (wParam == Timer.Id()) Timer.Tick();
      return 0;
    case WM_DROPFILES: {
      std::wstring path;
      {
        const tk::win32::DropOwner drop(reinterpret_cast<HDROP>(wParam));
        path = FirstDroppedFile(drop.Get());
      }
      // Not while a dialog of the program has the window disabled: the
      // Convert command may be waiting on its folder browser and would take
      // the new source afterwards. The form itself turns the drop away while
      // a job runs.
      if (form_ && !path.empty() && IsWindowEnabled(hwnd_)) {
        tk::RunHandler(app_, [this, &path] { form_->OpenSourceFile(FromWide(path)); });
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) focus_ = focus;
      } else if (!HIWORD(wParam)) {  // not minimised
        if (focus_ && IsWindow(focus_) && IsWindowEnabled(focus_)) {
          SetFocus(focus_);
        } else {
          FocusFirstControl();
        }
        return 0;
      }
      break;
    case WM_SIZE:
      if (wParam == SIZE_RESTORED) {
        if (fit_on_restore_) {
          fit_on_restore_ = false;
          FitClient();  // sends WM_SIZE again
        }
        ApplyAnchors();
      }
      return 0;
    case kGetDpiScaledSize: {
      // The size the window will have on a monitor of another resolution:
      // the designed client there, in the frame of that resolution. The
      // rectangle WM_DPICHANGED then suggests fits it exactly.
      const int dpi = static_cast<int>(wParam);
      auto* size = reinterpret_cast<SIZE*>(lParam);
      if (dpi <= 0 || !size) break;
      const RECT r = tk::win32::WindowRectForClient(layout::Scale(layout::kClientWidth, dpi),
                                                    layout::Scale(layout::kClientHeight, dpi), kStyle, kExStyle, dpi);
      size->cx = r.right - r.left;
      size->cy = r.bottom - r.top;
      return TRUE;
    }
    case WM_DPICHANGED:
      // The new resolution is taken from the message: the system's DPI
      // functions may still tell the old one (Wine knows only one).
      if (lParam) ChangeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CLOSE:
      if (QueryClose()) DestroyWindow(hwnd_);
      return 0;
    case WM_QUERYENDSESSION:
      return QueryClose() ? TRUE : FALSE;
    case WM_ENDSESSION:
      if (wParam) DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      Timer.SetEnabled(false);
      if (form_ && !destroyed_) {
        destroyed_ = true;
        tk::RunHandler(app_, [this] { form_->FormDestroy(); });
      }
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      app_.SetMainWindow(nullptr);
      hwnd_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace window
