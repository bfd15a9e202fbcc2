// A picture control from image bytes compiled into the program, drawn for
// the screen's pixels, and the picture loader that the window's icon shares.
#include <utility>

#include "toolkit/gtk/toolkit_gtk.h"

namespace tk::gtk {

namespace {
using SurfaceOwner = PointerOwner<cairo_surface_t*, cairo_surface_destroy>;
}  // namespace

GObjectRef<GdkPixbuf> LoadPicture(const char* type, const unsigned char* bytes, unsigned long size) {
  if (size == 0) return {};
  GObjectRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(type, nullptr));
  if (!loader) return {};
  const bool written = gdk_pixbuf_loader_write(loader.Get(), bytes, size, nullptr);
  if (!gdk_pixbuf_loader_close(loader.Get(), nullptr) || !written) return {};
  // The loader keeps its own reference; this one is the caller's.
  GdkPixbuf* picture = gdk_pixbuf_loader_get_pixbuf(loader.Get());
  return GObjectRef<GdkPixbuf>(picture ? GDK_PIXBUF(g_object_ref(picture)) : nullptr);
}

Image::Image() : widget_(SinkWidget(gtk_image_new())) {
  // A window moved to a screen of other pixels gets another scale factor.
  g_signal_connect(widget_.Get(), "notify::scale-factor",
                   G_CALLBACK(+[](GtkWidget*, GParamSpec*, gpointer self) { static_cast<Image*>(self)->Show(); }),
                   this);
}

Image::~Image() { g_signal_handlers_disconnect_by_data(widget_.Get(), this); }

void Image::SetPictures(std::vector<tk::Picture> pictures, int dpi) {
  pictures_ = std::move(pictures);
  dpi_ = dpi;
  Show();
}

void Image::Show() {
  // The widget's size in its own pixels, from the 100 % drawing; the screen
  // has `factor` device pixels to each of them.
  const int factor = gtk_widget_get_scale_factor(widget_.Get());
  const tk::Picture* chosen = tk::ChoosePicture(pictures_, dpi_ * factor);
  GObjectRef<GdkPixbuf> picture =
      chosen ? LoadPicture("png", static_cast<const unsigned char*>(chosen->data), chosen->size)
             : GObjectRef<GdkPixbuf>();
  int width = 0, height = 0;
  for (const tk::Picture& p : pictures_) {
    if (p.percent != 100) continue;
    if (const auto base = LoadPicture("png", static_cast<const unsigned char*>(p.data), p.size)) {
      width = tk::ScaleToDpi(gdk_pixbuf_get_width(base.Get()), dpi_);
      height = tk::ScaleToDpi(gdk_pixbuf_get_height(base.Get()), dpi_);
    }
  }
  has_picture_ = picture && width > 0 && height > 0;
  shown_percent_ = has_picture_ ? chosen->percent : 0;
  if (!has_picture_) {
    gtk_image_clear(GTK_IMAGE(widget_.Get()));
    return;
  }
  // A drawing made for another scale is scaled to the device pixels: down
  // from the next larger one, or up from the largest.
  if (gdk_pixbuf_get_width(picture.Get()) != width * factor ||
      gdk_pixbuf_get_height(picture.Get()) != height * factor) {
    picture.Reset(gdk_pixbuf_scale_simple(picture.Get(), width * factor, height * factor, GDK_INTERP_HYPER));
    if (!picture) {
      has_picture_ = false;
      shown_percent_ = 0;
      gtk_image_clear(GTK_IMAGE(widget_.Get()));
      return;
    }
  }
  const SurfaceOwner surface(gdk_cairo_surface_create_from_pixbuf(picture.Get(), factor, nullptr));
  gtk_image_set_from_surface(GTK_IMAGE(widget_.Get()), surface.Get());
}

}  // namespace tk::gtk
