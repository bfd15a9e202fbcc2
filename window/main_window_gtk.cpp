#include "window/main_window_gtk.h"

#include <string>
#include <vector>

#include "base/own_path.h"
#include "build_settings.h"
#include "window/form_layout.h"

namespace fwgtk {

// The artwork, compiled in by the build (empty when there is none).
extern const unsigned char kLogoPng[];
extern const unsigned long kLogoPngSize;
extern const unsigned char kIconIco[];
extern const unsigned long kIconIcoSize;

namespace {


// The design is 8-point text in controls of fixed pixel sizes. The theme's
// font family and colours stay; its spacing is tightened so that every
// control fits the size the layout gives it.
constexpr char kStyle[] =
    "#flickwright-main { font-size: 9pt; }\n"
    "#flickwright-main button { min-height: 0; min-width: 0; padding: 1px 6px; }\n"
    "#flickwright-main entry { min-height: 0; padding-top: 1px; padding-bottom: 1px; }\n"
    "#flickwright-main radiobutton { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
    "#flickwright-main frame > label { padding-left: 2px; padding-right: 2px; }\n"
    "#flickwright-main progressbar trough, #flickwright-main progressbar progress "
    "{ min-height: 10px; }\n";

std::vector<Text> FormatItems() {
  std::vector<Text> items;
  for (const TOutputFormat& format : kOutputFormats) items.emplace_back(format.caption);
  return items;
}

// A picture from its bytes, or nothing (a new reference).
GdkPixbuf* LoadPicture(const char* type, const unsigned char* bytes, unsigned long size) {
  if (size == 0) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, nullptr);
  if (!loader) return nullptr;
  GdkPixbuf* picture = nullptr;
  const bool written = gdk_pixbuf_loader_write(loader, bytes, size, nullptr);
  if (gdk_pixbuf_loader_close(loader, nullptr) && written) {
    picture = gdk_pixbuf_loader_get_pixbuf(loader);
    if (picture) g_object_ref(picture);
  }
  g_object_unref(loader);
  return picture;
}

GtkWidget* LoadLogo() {
  GdkPixbuf* picture = LoadPicture("png", kLogoPng, kLogoPngSize);
  if (!picture) return gtk_image_new();
  GtkWidget* image = gtk_image_new_from_pixbuf(picture);
  g_object_unref(picture);
  return image;
}

}  // namespace

MainWindow::MainWindow(GtkApplication* application)
    : application_(application),
      app_(layout::kApplicationTitle),
      window_(gtk_application_window_new(application)),
      client_(gtk_fixed_new()),
      form_control_(GTK_WINDOW(window_)),
      source_group_box_(layout::Control("SourceGroupBox").caption),
      open_button_(layout::Control("OpenButton").caption),
      format_radio_group_(layout::Control("FormatRadioGroup").caption, FormatItems(), layout::kFormatColumns),
      convert_button_(layout::Control("ConvertButton").caption),
      close_button_(layout::Control("CloseButton").caption),
      progress_group_box_(layout::Control("ProgressGroupBox").caption),
      progress_bar_(layout::kProgressMin, layout::kProgressMax),
      timer_(layout::kTimerIntervalMs),
      open_dialog_(app_, layout::kOpenFilter, layout::kOpenFilterIndex, layout::kOpenDefaultExt),
      folder_browser_(app_),
      files_(tk::MakeNativeFileSystem()),
      launcher_(MakeNativeLauncher()) {
  app_.SetMainWindow(GTK_WINDOW(window_));
  Build();

  const TFormControls controls{form_control_,   source_edit_,  open_button_,        format_radio_group_,
                               convert_button_, close_button_, progress_group_box_, progress_bar_,
                               timer_,          open_dialog_};
  const TFormServices services{app_, *files_, folder_browser_, *launcher_};
  TFormSettings settings{OwnExecutablePath(), build_settings::kWebUrl, kPosixPaths, build_settings::kToolIdentity,
                         kInvariantFormat};
  form_ = std::make_unique<TFlickwrightForm>(controls, services, std::move(settings));

  // Every control exists and carries its settings: the form's OnCreate.
  Handle([this] { form_->FormCreate(); });
}

MainWindow::~MainWindow() {
  Destroy();
  form_.reset();
  gtk_widget_destroy(window_);
}

int MainWindow::Px(int designValue) const { return layout::Scale(designValue, dpi_); }

void MainWindow::Build() {
  GdkScreen* screen = gtk_widget_get_screen(window_);
  const double resolution = gdk_screen_get_resolution(screen);
  dpi_ = resolution > 0 ? static_cast<int>(resolution + 0.5) : layout::kDesignDpi;

  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);

  GtkWindow* window = GTK_WINDOW(window_);
  // No icon of the window's own: it shows the program's icon.
  if (GdkPixbuf* icon = LoadPicture("ico", kIconIco, kIconIcoSize)) {
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
  }
  gtk_widget_set_name(window_, "flickwright-main");
  gtk_window_set_title(window, Utf16ToUtf8(layout::kCaption).c_str());
  // A fixed frame: the user cannot resize the window, and window managers
  // then offer no maximise box either.
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_NORMAL);
  gtk_widget_set_size_request(client_, Px(layout::kClientWidth), Px(layout::kClientHeight));
  gtk_container_add(GTK_CONTAINER(window_), client_);

  auto place = [this](GtkWidget* widget, const layout::ControlLayout& c, bool sized = true) {
    int left = c.left, top = c.top;
    if (c.parent != layout::Parent::Window) {
      const layout::ControlLayout& group =
          layout::Control(c.parent == layout::Parent::SourceGroupBox ? "SourceGroupBox" : "ProgressGroupBox");
      left += group.left;
      top += group.top;
    }
    if (sized) gtk_widget_set_size_request(widget, Px(c.width), Px(c.height));
    gtk_fixed_put(GTK_FIXED(client_), widget, Px(left), Px(top));
  };

  // Creation order of the layout; later controls lie over earlier ones, so
  // the frames are drawn beneath the controls placed on them.
  GtkWidget* logo = LoadLogo();
  place(logo, layout::Control("LogoImage"), kLogoPngSize == 0);  // sized by its picture

  web_box_ = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(web_box_), TRUE);
  GtkWidget* webLabel = gtk_label_new(nullptr);
  {
    gchar* markup = g_markup_printf_escaped("<u>%s</u>", Utf16ToUtf8(build_settings::kWebCaption).c_str());
    gtk_label_set_markup(GTK_LABEL(webLabel), markup);
    g_free(markup);
  }
  gtk_container_add(GTK_CONTAINER(web_box_), webLabel);
  place(web_box_, layout::Control("WWWLabel"), false);  // sized by its caption
  gtk_widget_add_events(web_box_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(web_box_, "button-release-event",
                   G_CALLBACK(+[](GtkWidget* box, GdkEventButton* event, gpointer self) -> gboolean {
                     if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
                     // A click is a release over the label.
                     GtkAllocation a;
                     gtk_widget_get_allocation(box, &a);
                     if (event->x < 0 || event->y < 0 || event->x >= a.width || event->y >= a.height) return FALSE;
                     auto* w = static_cast<MainWindow*>(self);
                     w->Handle([w] { w->form_->WWWLabelClick(); });
                     return TRUE;
                   }),
                   this);
  g_signal_connect(web_box_, "realize", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* w = static_cast<MainWindow*>(self);
                     w->OnCursorChanged(w->app_.ScreenCursor());
                   }),
                   this);

  place(source_group_box_.Widget(), layout::Control("SourceGroupBox"));
  place(source_edit_.Widget(), layout::Control("SourceEdit"));
  place(open_button_.Widget(), layout::Control("OpenButton"));
  place(format_radio_group_.Widget(), layout::Control("FormatRadioGroup"));
  format_radio_group_.SetItemIndex(layout::kFormatItemIndex);
  place(convert_button_.Widget(), layout::Control("ConvertButton"));
  place(close_button_.Widget(), layout::Control("CloseButton"));
  place(progress_group_box_.Widget(), layout::Control("ProgressGroupBox"));
  place(progress_bar_.Widget(), layout::Control("ProgressBar"));
  gtk_widget_set_valign(progress_bar_.Widget(), GTK_ALIGN_CENTER);

  // Keyboard order: the source box, Open, the selected format, Convert,
  // Close. The group boxes and the bar take no focus.
  {
    GList* chain = nullptr;
    for (GtkWidget* w : {source_edit_.Widget(), open_button_.Widget(), format_radio_group_.Widget(),
                         convert_button_.Widget(), close_button_.Widget()}) {
      chain = g_list_append(chain, w);
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(client_), chain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(chain);
  }

  // Wiring.
  open_button_.OnClick = [this] { Handle([this] { form_->OpenButtonClick(); }); };
  convert_button_.OnClick = [this] { Handle([this] { form_->ConvertButtonClick(); }); };
  close_button_.OnClick = [this] { Handle([this] { form_->CloseButtonClick(); }); };
  timer_.OnTimer = [this] { Handle([this] { form_->TimerTimer(); }); };
  close_button_.OnEnabledChanged = [this](bool enabled) { OnBusyChanged(enabled); };
  app_.OnCursorChanged = [this](tk::TCursor cursor) { OnCursorChanged(cursor); };

  // Files dropped from a file manager anywhere on the window. The source box
  // would otherwise take a drop itself and paste the file's address into its
  // text, so it leaves drops to the window.
  gtk_drag_dest_unset(source_edit_.Widget());
  // Copy only: after a move the file manager would delete the user's file.
  gtk_drag_dest_set(window_, GTK_DEST_DEFAULT_ALL, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_dest_add_uri_targets(window_);
  g_signal_connect(window_, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                  gpointer self) { static_cast<MainWindow*>(self)->OnDrop(data); }),
                   this);

  // Every way of closing (the close box, the window manager, Alt+F4, the
  // Close button through TForm::Close) arrives here.
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<MainWindow*>(self)->OnDeleteEvent();
                     return TRUE;  // the window is never destroyed by the default handler
                   }),
                   this);
  // The window destroyed by anything but the program's own end.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* w = static_cast<MainWindow*>(self);
                     if (w->destroyed_) return;
                     w->Destroy();
                     g_application_quit(G_APPLICATION(w->application_));
                   }),
                   this);
  // The session is about to end: a running job holds it off.
  g_signal_connect(application_, "query-end", G_CALLBACK(+[](GtkApplication*, gpointer self) {
                     auto* w = static_cast<MainWindow*>(self);
                     w->OnBusyChanged(w->close_button_.Enabled());
                   }),
                   this);

  gtk_widget_show_all(client_);
}

void MainWindow::Show() {
  gtk_widget_grab_focus(source_edit_.Widget());
  gtk_window_present(GTK_WINDOW(window_));
}

void MainWindow::OpenSourceFile(const char* path) {
  const Text fileName = FromFilename(path);
  Handle([this, &fileName] { form_->OpenSourceFile(fileName); });
}

void MainWindow::OnDrop(GtkSelectionData* data) {
  // Not while a dialog of the program is open: the Convert command may be
  // waiting on its folder browser and would take the new source afterwards.
  // The form itself turns the drop away while a job runs.
  if (app_.InModalDialog()) return;
  gchar** uris = gtk_selection_data_get_uris(data);
  if (!uris) return;
  // Of several files the first is taken; an address that is no local file
  // is no source.
  if (uris[0]) {
    if (gchar* path = g_filename_from_uri(uris[0], nullptr, nullptr)) {
      OpenSourceFile(path);
      g_free(path);
    }
  }
  g_strfreev(uris);
}

void MainWindow::Handle(const std::function<void()>& handler) {
  if (ending_ || destroyed_ || !form_) return;
  tkgtk::Dispatch(app_, handler);
}

void MainWindow::OnDeleteEvent() {
  if (destroyed_ || !form_) return;
  bool canClose = true;
  Handle([this, &canClose] { form_->FormCloseQuery(canClose); });
  if (!canClose) return;  // refused, silently; the job goes on
  gtk_widget_hide(window_);
  g_application_quit(G_APPLICATION(application_));
}

void MainWindow::OnBusyChanged(bool closeEnabled) {
  // While the window refuses to close, it also asks the session not to end.
  if (!closeEnabled && inhibit_cookie_ == 0) {
    inhibit_cookie_ = gtk_application_inhibit(application_, GTK_WINDOW(window_), GTK_APPLICATION_INHIBIT_LOGOUT,
                                              "A conversion is running");
  } else if (closeEnabled && inhibit_cookie_ != 0) {
    gtk_application_uninhibit(application_, inhibit_cookie_);
    inhibit_cookie_ = 0;
  }
}

void MainWindow::OnCursorChanged(tk::TCursor cursor) {
  // The label's own hand gives way to the application-wide cursor.
  GdkWindow* window = web_box_ ? gtk_widget_get_window(web_box_) : nullptr;
  if (!window) return;
  GdkCursor* gdkCursor =
      gdk_cursor_new_from_name(gdk_window_get_display(window), cursor == tk::crDefault ? "pointer" : "watch");
  gdk_window_set_cursor(window, gdkCursor);
  if (gdkCursor) g_object_unref(gdkCursor);
}

void MainWindow::RequestEnd() {
  if (ending_ || destroyed_) return;
  ending_ = true;
  timer_.SetEnabled(false);
  gtk_widget_hide(window_);
  app_.EndModalDialogs();
  g_application_quit(G_APPLICATION(application_));
}

void MainWindow::Destroy() {
  if (destroyed_) return;
  app_.EndModalDialogs();
  timer_.SetEnabled(false);
  if (form_) tkgtk::Dispatch(app_, [this] { form_->FormDestroy(); });
  destroyed_ = true;
  if (inhibit_cookie_ != 0) {
    gtk_application_uninhibit(application_, inhibit_cookie_);
    inhibit_cookie_ = 0;
  }
}

}  // namespace fwgtk
