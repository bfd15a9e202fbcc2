// The application object on GTK 3: pending events, the screen cursor, the
// modal message boxes and the error box for errors that escape a handler.
#include <algorithm>

#include "base/text.h"
#include "toolkit/gtk/toolkit_gtk.h"

namespace tk::gtk {

std::string MnemonicFromCaption(const Text& caption) {
  Text out;
  for (size_t i = 0; i < caption.size(); ++i) {
    const char16_t c = caption[i];
    if (c == u'&') {
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        out += u'&';
        ++i;
      } else if (i + 1 < caption.size()) {
        out += u'_';
      }
    } else if (c == u'_') {
      out += u"__";
    } else {
      out += c;
    }
  }
  return Utf16ToUtf8(out);
}

Application::Application(Text title) : title_(std::move(title)) {}

void Application::ProcessMessages() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

namespace {

const char* CursorName(tk::TCursor cursor) {
  switch (cursor) {
    case tk::crHourGlass:
      return "watch";
    case tk::crHandPoint:
      return "pointer";
    default:
      return nullptr;
  }
}

}  // namespace

void Application::ApplyCursor(GtkWidget* toplevel) const {
  GdkWindow* window = gtk_widget_get_window(toplevel);
  if (!window) return;
  const char* name = CursorName(cursor_);
  const GObjectRef<GdkCursor> cursor(name ? gdk_cursor_new_from_name(gdk_window_get_display(window), name) : nullptr);
  gdk_window_set_cursor(window, cursor.Get());
}

void Application::SetScreenCursor(tk::TCursor cursor) {
  cursor_ = cursor;
  const GListOwner toplevels(gtk_window_list_toplevels());
  for (GList* l = toplevels.Get(); l; l = l->next) ApplyCursor(GTK_WIDGET(l->data));
  if (OnCursorChanged) OnCursorChanged(cursor_);
  // The change shows at once, not only once the handler has returned.
  gdk_display_flush(gdk_display_get_default());
}

int Application::RunModal(GtkDialog* dialog) {
  modal_.push_back(dialog);
  const int response = gtk_dialog_run(dialog);
  modal_.erase(std::remove(modal_.begin(), modal_.end(), dialog), modal_.end());
  return response;
}

void Application::EndModalDialogs() {
  const std::vector<GtkDialog*> open = modal_;
  for (GtkDialog* dialog : open) gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT);
}

void Application::ShowBox(const Text& text, const Text& caption, GtkMessageType type, const char* iconName) {
  GtkWindow* parent = main_window_ && gtk_widget_get_visible(GTK_WIDGET(main_window_)) ? main_window_ : nullptr;
  // The text goes in as an argument, never as a format: paths may hold '%'.
  const WindowOwner box(
      gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             type, GTK_BUTTONS_OK, "%s", Utf16ToUtf8(text).c_str()));
  GtkWidget* dialog = box.Get();
  gtk_window_set_title(GTK_WINDOW(dialog), Utf16ToUtf8(caption).c_str());
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  if (iconName) {
    // GTK 3 message dialogs no longer show the type's icon by themselves;
    // an error and an information box should still be told apart at a
    // glance. The icon goes beside the text, and the dialog keeps its type.
    GtkWidget* image = gtk_image_new_from_icon_name(iconName, GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(image, GTK_ALIGN_START);
    GtkWidget* row = gtk_widget_get_parent(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog)));
    if (GTK_IS_BOX(row)) {
      gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
      gtk_box_reorder_child(GTK_BOX(row), image, 0);
      gtk_widget_show(image);
    } else {
      SinkWidget(image);  // placed nowhere: freed here
    }
  }
  RunModal(GTK_DIALOG(dialog));
}

void Application::MessageBox(const Text& text, const Text& caption, tk::TMsgIcon icon) {
  if (icon == tk::TMsgIcon::Error) {
    ShowBox(text, caption, GTK_MESSAGE_ERROR, "dialog-error");
  } else {
    ShowBox(text, caption, GTK_MESSAGE_INFO, "dialog-information");
  }
}

void Application::ShowMessage(const Text& text) { ShowBox(text, title_, GTK_MESSAGE_OTHER, nullptr); }

void Application::OpenUrl(const Text& url) {
  GError* error = nullptr;
  // The desktop's handler for web addresses opens it; a failure (no handler)
  // is not reported.
  gtk_show_uri_on_window(main_window_, Utf16ToUtf8(url).c_str(), GDK_CURRENT_TIME, &error);
  g_clear_error(&error);
}

void Application::ShowException(const Text& message) { ShowBox(message, title_, GTK_MESSAGE_ERROR, "dialog-error"); }

}  // namespace tk::gtk
