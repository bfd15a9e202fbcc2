// TGroupBox: a GtkFrame whose caption is a label that shortens itself in the
// middle when it is wider than the frame (a job line holds a whole path), so
// a long caption never widens the fixed-size window.
#include "toolkit/gtk/toolkit_gtk.h"

namespace tk::gtk {

GroupBox::GroupBox() : frame_(SinkWidget(gtk_frame_new(nullptr))), label_(gtk_label_new(nullptr)) {
  gtk_label_set_ellipsize(GTK_LABEL(label_), PANGO_ELLIPSIZE_MIDDLE);
  gtk_frame_set_label_widget(GTK_FRAME(frame_.Get()), label_);
}

Text GroupBox::Caption() const { return caption_; }

void GroupBox::SetCaption(const Text& caption) {
  caption_ = caption;
  gtk_label_set_text(GTK_LABEL(label_), Utf16ToUtf8(caption).c_str());
}

}  // namespace tk::gtk
