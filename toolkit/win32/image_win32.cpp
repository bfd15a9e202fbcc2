// A picture control: a PNG drawn at several scales, the one for the
// window's resolution decoded with the Windows Imaging Component and drawn
// with its alpha channel.

#include <utility>

#include "toolkit/win32/toolkit_win32.h"

namespace tk::win32 {

namespace {

constexpr wchar_t kImageClass[] = L"FlickwrightImage";

ComPtr<IWICImagingFactory> ImagingFactory() {
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.Put())))) {
    return {};
  }
  return factory;
}

// The first frame of an encoded picture held in memory.
ComPtr<IWICBitmapFrameDecode> Frame(IWICImagingFactory* factory, const tk::Picture& picture) {
  ComPtr<IWICStream> stream;
  if (!picture.data || FAILED(factory->CreateStream(stream.Put())) ||
      FAILED(stream.Get()->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(picture.data)),
                                                static_cast<DWORD>(picture.size)))) {
    return {};
  }
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.Put()))) {
    return {};
  }
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder.Get()->GetFrame(0, frame.Put()))) return {};
  return frame;
}

bool SizeOf(IWICBitmapSource* source, UINT& w, UINT& h) {
  return SUCCEEDED(source->GetSize(&w, &h)) && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// Decodes a picture into a top-down 32-bit DIB of width x height with
// premultiplied alpha, the form AlphaBlend draws. A picture of another size
// is scaled after the alpha is premultiplied, so that its edges keep no
// fringe of the colour beneath transparent pixels.
BitmapOwner Decode(IWICImagingFactory* factory, const tk::Picture& picture, UINT width, UINT height) {
  ComPtr<IWICBitmapFrameDecode> frame = Frame(factory, picture);
  if (!frame) return {};
  ComPtr<IWICBitmapSource> converted;
  if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.Get(), converted.Put()))) return {};
  UINT w = 0, h = 0;
  if (!SizeOf(converted.Get(), w, h)) return {};
  ComPtr<IWICBitmapSource> source = std::move(converted);
  if (w != width || h != height) {
    ComPtr<IWICBitmapScaler> scaler;
    if (FAILED(factory->CreateBitmapScaler(scaler.Put())) ||
        FAILED(scaler.Get()->Initialize(source.Get(), width, height, WICBitmapInterpolationModeFant))) {
      return {};
    }
    source.Reset(scaler.Release());
  }

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = static_cast<LONG>(width);
  bi.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  BitmapOwner bitmap(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) return {};
  const UINT stride = width * 4;
  if (FAILED(source.Get()->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) return {};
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

tk::Picture ResourcePicture(HMODULE module, const wchar_t* name, const wchar_t* type, int percent) {
  if (HRSRC res = FindResourceW(module, name, type)) {
    if (HGLOBAL loaded = LoadResource(module, res))
      return tk::Picture{percent, LockResource(loaded), SizeofResource(module, res)};
  }
  return tk::Picture{percent, nullptr, 0};
}

bool Image::Create(HWND parent, int left, int top, std::vector<tk::Picture> pictures, int dpi, int id) {
  pictures_ = std::move(pictures);
  Load(dpi);
  const HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  RegisterImageClass(module, WndProc);
  Bind(CreateChild(kImageClass, L"", 0, 0, parent, Bounds{left, top, width_, height_}, id, nullptr));
  return bitmap_.Valid();
}

bool Image::Place(int left, int top, int dpi) {
  Load(dpi);
  SetWindowPos(hwnd_, nullptr, left, top, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd_, nullptr, TRUE);
  return bitmap_.Valid();
}

bool Image::Load(int dpi) {
  bitmap_.Reset();
  width_ = height_ = 0;
  shown_percent_ = 0;
  const tk::Picture* chosen = tk::ChoosePicture(pictures_, dpi);
  ComPtr<IWICImagingFactory> factory = ImagingFactory();
  if (!chosen || !factory) return false;
  // The size is the 100 % picture's scaled, as the layout around it scales.
  UINT w = 0, h = 0;
  for (const tk::Picture& p : pictures_) {
    if (p.percent != 100) continue;
    ComPtr<IWICBitmapFrameDecode> frame = Frame(factory.Get(), p);
    if (!frame || !SizeOf(frame.Get(), w, h)) w = h = 0;
    break;
  }
  if (w == 0) {
    // No 100 % picture: the chosen one's size is scaled back from its own.
    ComPtr<IWICBitmapFrameDecode> frame = Frame(factory.Get(), *chosen);
    if (!frame || !SizeOf(frame.Get(), w, h)) return false;
    w = MulDiv(static_cast<int>(w), 100, chosen->percent);
    h = MulDiv(static_cast<int>(h), 100, chosen->percent);
  }
  const int width = ScaleToDpi(static_cast<int>(w), dpi);
  const int height = ScaleToDpi(static_cast<int>(h), dpi);
  if (width <= 0 || height <= 0) return false;
  bitmap_ = Decode(factory.Get(), *chosen, static_cast<UINT>(width), static_cast<UINT>(height));
  if (!bitmap_) return false;
  width_ = width;
  height_ = height;
  shown_percent_ = chosen->percent;
  return true;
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
