// The clickable label: an event box (which has a window of its own for the
// clicks and the cursor) around an underlined GtkLabel.
#include "toolkit/gtk/toolkit_gtk.h"

namespace tk::gtk {

// Makes a text behave like a link: a primary-button release inside the box runs OnClick, and the
// pointer over it follows the application's screen cursor. The constructor builds the widgets and
// connects the signals; Create then supplies the text and the application whose cursor is read on
// realize.
Label::Label() : box_(SinkWidget(gtk_event_box_new())), label_(gtk_label_new(nullptr)) {
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(box_.Get()), TRUE);
  gtk_container_add(GTK_CONTAINER(box_.Get()), label_);
  gtk_widget_add_events(box_.Get(), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(box_.Get(), "button-release-event",
                   G_CALLBACK(+[](GtkWidget* box, GdkEventButton* event, gpointer self) -> gboolean {
                     if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
                     // A click is a release over the label.
                     GtkAllocation a;
                     gtk_widget_get_allocation(box, &a);
                     // The press grabs the pointer, so a release dragged off the label still
                     // arrives here; at width 80, x = 80 is already outside.
                     if (event->x < 0 || event->y < 0 || event->x >= a.width || event->y >= a.height) return FALSE;
                     auto* label = static_cast<Label*>(self);
                     if (label->OnClick) label->OnClick();
                     return TRUE;
                   }),
                   this);
  g_signal_connect(box_.Get(), "realize", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* label = static_cast<Label*>(self);
                     label->ShowCursor(label->app_ ? label->app_->ScreenCursor() : tk::crDefault);
                   }),
                   this);
}

void Label::Create(const Text& caption, Application& app) {
  app_ = &app;
  // Escaping keeps a '&' or '<' in the caption from being parsed as markup.
  const GCharsOwner markup(g_markup_printf_escaped("<u>%s</u>", Utf16ToUtf8(caption).c_str()));
  gtk_label_set_markup(GTK_LABEL(label_), markup.Get());
}

void Label::ShowCursor(tk::TCursor screenCursor) {
  GdkWindow* window = gtk_widget_get_window(box_.Get());
  // Before realize there is no window to carry a cursor; the realize handler calls again once
  // there is.
  if (!window) return;
  const GObjectRef<GdkCursor> cursor(
      gdk_cursor_new_from_name(gdk_window_get_display(window), screenCursor == tk::crDefault ? "pointer" : "watch"));
  gdk_window_set_cursor(window, cursor.Get());
}

}  // namespace tk::gtk
