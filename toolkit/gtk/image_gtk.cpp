// A picture control from image bytes compiled into the program, and the
// picture loader that the window's icon shares.
#include "toolkit/gtk/gtk_toolkit.h"

namespace tk::gtk {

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

Image::Image() : widget_(SinkWidget(gtk_image_new())) {}

void Image::Create(const unsigned char* png, unsigned long size) {
  const GObjectRef<GdkPixbuf> picture = LoadPicture("png", png, size);
  has_picture_ = picture.Valid();
  if (has_picture_) gtk_image_set_from_pixbuf(GTK_IMAGE(widget_.Get()), picture.Get());
}

}  // namespace tk::gtk
