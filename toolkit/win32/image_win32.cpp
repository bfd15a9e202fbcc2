// A picture control: a PNG from the program's resources, decoded with the
// Windows Imaging Component and drawn with its alpha channel.

#include "toolkit/win32/toolkit_win32.h"

namespace tk::win32 {

namespace {

constexpr wchar_t kImageClass[] = L"FlickwrightImage";

// Decodes a PNG held in memory into a top-down 32-bit DIB with premultiplied
// alpha, the form AlphaBlend draws.
BitmapOwner DecodePng(const void* data, DWORD size, int& width, int& height) {
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.Put())))) {
    return {};
  }
  ComPtr<IWICStream> stream;
  if (FAILED(factory.Get()->CreateStream(stream.Put())) ||
      FAILED(stream.Get()->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), size))) {
    return {};
  }
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(
          factory.Get()->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.Put()))) {
    return {};
  }
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder.Get()->GetFrame(0, frame.Put()))) return {};
  ComPtr<IWICBitmapSource> converted;
  if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.Get(), converted.Put()))) return {};
  UINT w = 0, h = 0;
  if (FAILED(converted.Get()->GetSize(&w, &h)) || w == 0 || h == 0 || w > 16384 || h > 16384) return {};

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = static_cast<LONG>(w);
  bi.bmiHeader.biHeight = -static_cast<LONG>(h);  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  BitmapOwner bitmap(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) return {};
  const UINT stride = w * 4;
  if (FAILED(converted.Get()->CopyPixels(nullptr, stride, stride * h, static_cast<BYTE*>(bits)))) {
    return {};
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return bitmap;
}

void RegisterImageClass(HINSTANCE module, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (GetClassInfoExW(module, kImageClass, &wc)) return;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = module;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kImageClass;
  RegisterClassExW(&wc);
}

}  // namespace

bool Image::Create(HWND parent, int left, int top, HINSTANCE module, const wchar_t* resourceName,
                   const wchar_t* resourceType, int id) {
  if (HRSRC res = FindResourceW(module, resourceName, resourceType)) {
    if (HGLOBAL loaded = LoadResource(module, res)) {
      bitmap_ = DecodePng(LockResource(loaded), SizeofResource(module, res), width_, height_);
    }
  }
  RegisterImageClass(module, WndProc);
  Bind(CreateChild(kImageClass, L"", 0, 0, parent, Bounds{left, top, width_, height_}, id, nullptr));
  return bitmap_.Valid();
}

LRESULT CALLBACK Image::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (auto* self = static_cast<Image*>(Control::FromHandle(hwnd))) self->Paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      if (auto* self = static_cast<Image*>(Control::FromHandle(hwnd))) self->Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // clicks go to the window beneath
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

void Image::Paint(HDC dc) {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  // The background the picture is blended onto is the parent's.
  HWND parent = GetParent(hwnd_);
  HBRUSH brush = reinterpret_cast<HBRUSH>(
      SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_)));
  FillRect(dc, &rc, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
  if (!bitmap_) return;
  const MemoryDc mem(CreateCompatibleDC(dc));
  if (!mem) return;
  const Selection picture = Select(mem.Get(), bitmap_.Get());
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, 0, 0, width_, height_, mem.Get(), 0, 0, width_, height_, blend);
}

}  // namespace tk::win32
