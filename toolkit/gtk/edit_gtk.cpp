// TEdit on a GtkEntry. The two colours it switches between are the theme's
// base (window) colour and its background (button-face) colour; the second is
// a style class, so the theme decides the actual shade.
#include "toolkit/gtk/toolkit_gtk.h"

namespace tk::gtk {

namespace {

constexpr char kBtnFaceClass[] = "fw-btnface";

void InstallColourStyle() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  const GObjectRef<GtkCssProvider> provider(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.Get(),
                                  "entry.fw-btnface { background-color: @theme_bg_color; "
                                  "background-image: none; }",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider.Get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

Edit::Edit() : widget_(SinkWidget(gtk_entry_new())) {
  InstallColourStyle();
  // Enter in the box starts nothing.
  gtk_entry_set_activates_default(GTK_ENTRY(widget_.Get()), FALSE);
}

bool Edit::Enabled() const { return gtk_widget_get_sensitive(widget_.Get()); }

void Edit::SetEnabled(bool enabled) { gtk_widget_set_sensitive(widget_.Get(), enabled); }

Text Edit::GetText() const { return Utf8ToUtf16(gtk_entry_get_text(GTK_ENTRY(widget_.Get()))); }

void Edit::SetText(const Text& text) { gtk_entry_set_text(GTK_ENTRY(widget_.Get()), Utf16ToUtf8(text).c_str()); }

void Edit::SetColor(tk::TColor color) {
  color_ = color;
  GtkStyleContext* style = gtk_widget_get_style_context(widget_.Get());
  if (color == tk::TColor::clBtnFace) {
    gtk_style_context_add_class(style, kBtnFaceClass);
  } else {
    gtk_style_context_remove_class(style, kBtnFaceClass);
  }
}

void Edit::Repaint() {
  // GTK paints on the next frame; the callers let pending events run right
  // after a colour change, which brings that frame.
  gtk_widget_queue_draw(widget_.Get());
}

}  // namespace tk::gtk
