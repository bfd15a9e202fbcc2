// The main window on GTK 3: the form's components placed at their design
// places on a fixed container, the form composed on them, and the window's
// events (clicks, ticks, drops, closing, the session's end) routed to it.
#include "window/main_window_gtk.h"

#include <string>
#include <vector>

#include "build_settings.h"
#include "window/form_layout.h"

namespace window {

// The artwork, compiled in by the build: the logo in its two inks at every
// scale, and the icon.
#define FW_ARTWORK(name)             \
  extern const unsigned char name[]; \
  extern const unsigned long name##Size;
FW_ARTWORK(kLogoPng)
FW_ARTWORK(kLogo125Png)
FW_ARTWORK(kLogo150Png)
FW_ARTWORK(kLogo175Png)
FW_ARTWORK(kLogo200Png)
FW_ARTWORK(kLogoDarkPng)
FW_ARTWORK(kLogoDark125Png)
FW_ARTWORK(kLogoDark150Png)
FW_ARTWORK(kLogoDark175Png)
FW_ARTWORK(kLogoDark200Png)
FW_ARTWORK(kIconIco)
#undef FW_ARTWORK

namespace {

// The logo's drawings for a window of light or dark background.
std::vector<tk::Picture> LogoPictures(bool onDark) {
  if (onDark) {
    return {{100, kLogoDarkPng, kLogoDarkPngSize},
            {125, kLogoDark125Png, kLogoDark125PngSize},
            {150, kLogoDark150Png, kLogoDark150PngSize},
            {175, kLogoDark175Png, kLogoDark175PngSize},
            {200, kLogoDark200Png, kLogoDark200PngSize}};
  }
  return {{100, kLogoPng, kLogoPngSize},
          {125, kLogo125Png, kLogo125PngSize},
          {150, kLogo150Png, kLogo150PngSize},
          {175, kLogo175Png, kLogo175PngSize},
          {200, kLogo200Png, kLogo200PngSize}};
}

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

}  // namespace

MainWindow::MainWindow(GtkApplication* application)
    : application_(application),
      app_(layout::kApplicationTitle),
      window_(gtk_application_window_new(application)),
      client_(gtk_fixed_new()),
      form_control_(GTK_WINDOW(window_)),
      folder_browser_(app_) {}

MainWindow::~MainWindow() {
  Destroy();
  form_.reset();
  desktop_.reset();
  gtk_widget_destroy(window_);
}

int MainWindow::Px(int designValue) const { return layout::Scale(designValue, dpi_); }

void MainWindow::Create() {
  app_.SetMainWindow(GTK_WINDOW(window_));
  BuildControls();
  desktop_ = std::make_unique<tk::gtk::Desktop>(GTK_WINDOW(window_), application_,
                                                std::string(build_settings::kApplicationId) + ".desktop");
  form_ = std::make_unique<TFlickwrightForm>(Controls(form_control_), services_.With(app_, folder_browser_, *desktop_),
                                             NativeFormSettings(kPosixPaths));
  Attach();
  // Every component exists and carries its settings: the form's OnCreate.
  Handle([this] { form_->FormCreate(); });
}

void MainWindow::BuildControls() {
  GdkScreen* screen = gtk_widget_get_screen(window_);
  const double resolution = gdk_screen_get_resolution(screen);
  dpi_ = resolution > 0 ? static_cast<int>(resolution + 0.5) : layout::kDesignDpi;

  const tk::gtk::GObjectRef<GtkCssProvider> provider(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.Get(), kStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider.Get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  GtkWindow* window = GTK_WINDOW(window_);
  // No icon of the window's own: it shows the program's icon.
  if (const auto icon = tk::gtk::LoadPicture("ico", kIconIco, kIconIcoSize)) gtk_window_set_default_icon(icon.Get());
  gtk_widget_set_name(window_, "flickwright-main");
  gtk_window_set_title(window, Utf16ToUtf8(layout::kCaption).c_str());
  // A fixed frame: the user cannot resize the window, and window managers
  // then offer no maximise box either.
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_NORMAL);
  gtk_widget_set_size_request(client_, Px(layout::kClientWidth), Px(layout::kClientHeight));
  gtk_container_add(GTK_CONTAINER(window_), client_);

  // The fixed container has no nesting: a control inside a group box is
  // placed at the group's position plus its own.
  auto place = [this](GtkWidget* widget, const layout::ControlLayout& c, bool sized) {
    int left = c.left, top = c.top;
    if (c.parent != layout::Parent::Window) {
      const layout::ControlLayout& group = layout::GroupBoxFor(c.parent);
      left += group.left;
      top += group.top;
    }
    if (sized) gtk_widget_set_size_request(widget, Px(c.width), Px(c.height));
    gtk_fixed_put(GTK_FIXED(client_), widget, Px(left), Px(top));
  };

  // In the layout's order: later controls lie over earlier ones, so the
  // frames are drawn beneath the controls placed on them.
  GtkWidget* widgets[layout::kControls.size()] = {};
  for (size_t i = 0; i < layout::kControls.size(); ++i) {
    const layout::ControlLayout& c = layout::kControls[i];
    GtkWidget* widget = nullptr;
    bool sized = true;
    switch (c.kind) {
      case layout::Kind::Image:
        PickLogo();
        widget = LogoImage.Widget();
        sized = !LogoImage.HasPicture();  // sized by its picture
        break;
      case layout::Kind::Label:
        WWWLabel.Create(build_settings::kWebCaption, app_);
        widget = WWWLabel.Widget();
        sized = false;  // sized by its caption
        break;
      case layout::Kind::GroupBox:
        GroupBoxOf(c).SetCaption(c.caption);
        widget = GroupBoxOf(c).Widget();
        break;
      case layout::Kind::Edit:
        widget = SourceEdit.Widget();
        break;
      case layout::Kind::Button:
        ButtonOf(c).Create(c.caption);
        widget = ButtonOf(c).Widget();
        break;
      case layout::Kind::RadioGroup:
        FormatRadioGroup.Create(c.caption, FormatItems(), layout::kFormatColumns);
        FormatRadioGroup.SetItemIndex(layout::kFormatItemIndex);
        widget = FormatRadioGroup.Widget();
        break;
      case layout::Kind::ProgressBar:
        ProgressBar.Create(layout::kProgressMin, layout::kProgressMax);
        widget = ProgressBar.Widget();
        gtk_widget_set_valign(widget, GTK_ALIGN_CENTER);
        break;
    }
    place(widget, c, sized);
    widgets[i] = widget;
  }

  // Keyboard order: the layout's tab order, a group box's controls in its
  // place. The group boxes and the bar take no focus.
  std::vector<GtkWidget*> order;
  auto tabStops = [&](layout::Parent parent, auto&& visit) {
    for (int tab = 0; tab < static_cast<int>(layout::kControls.size()); ++tab) {
      for (size_t i = 0; i < layout::kControls.size(); ++i) {
        if (layout::kControls[i].parent == parent && layout::kControls[i].tabOrder == tab) visit(i);
      }
    }
  };
  tabStops(layout::Parent::Window, [&](size_t i) {
    const layout::ControlLayout& c = layout::kControls[i];
    if (c.kind != layout::Kind::GroupBox) {
      order.push_back(widgets[i]);
      return;
    }
    tabStops(layout::ParentFor(c), [&](size_t j) { order.push_back(widgets[j]); });
  });
  {
    tk::gtk::GListOwner chain;
    for (GtkWidget* w : order) chain.Reset(g_list_append(chain.Release(), w));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(client_), chain.Get());
    G_GNUC_END_IGNORE_DEPRECATIONS
  }

  Timer.SetInterval(layout::kTimerIntervalMs);
  OpenDialog.Filter = layout::kOpenFilter;
  OpenDialog.FilterIndex = layout::kOpenFilterIndex;
  OpenDialog.DefaultExt = layout::kOpenDefaultExt;
  OpenDialog.App = &app_;

  gtk_widget_show_all(client_);
}

void MainWindow::Attach() {
  OpenButton.OnClick = [this] { Handle([this] { form_->OpenButtonClick(); }); };
  ConvertButton.OnClick = [this] { Handle([this] { form_->ConvertButtonClick(); }); };
  CloseButton.OnClick = [this] { Handle([this] { form_->CloseButtonClick(); }); };
  WWWLabel.OnClick = [this] { Handle([this] { form_->WWWLabelClick(); }); };
  Timer.OnTimer = [this] { Handle([this] { form_->TimerTimer(); }); };
  app_.OnCursorChanged = [this](tk::TCursor cursor) { WWWLabel.ShowCursor(cursor); };
  // The theme can change while the program runs (a desktop switching to its
  // dark style): the logo follows.
  g_signal_connect(window_, "style-updated",
                   G_CALLBACK(+[](GtkWidget*, gpointer self) { static_cast<MainWindow*>(self)->PickLogo(); }), this);

  // Files dropped from a file manager anywhere on the window. The source box
  // would otherwise take a drop itself and paste the file's address into its
  // text, so it leaves drops to the window.
  gtk_drag_dest_unset(SourceEdit.Widget());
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
}

void MainWindow::Show() {
  gtk_widget_grab_focus(SourceEdit.Widget());
  gtk_window_present(GTK_WINDOW(window_));
}

void MainWindow::OpenSourceFile(const char* path) {
  const Text fileName = tk::gtk::FromFilename(path);
  Handle([this, &fileName] { form_->OpenSourceFile(fileName); });
}

void MainWindow::OnDrop(GtkSelectionData* data) {
  // Not while a dialog of the program is open: the Convert command may be
  // waiting on its folder browser and would take the new source afterwards.
  // The form itself turns the drop away while a job runs.
  if (app_.InModalDialog()) return;
  const tk::gtk::GStrvOwner uris(gtk_selection_data_get_uris(data));
  // Of several files the first is taken; an address that is no local file
  // is no source.
  if (!uris || !uris.Get()[0]) return;
  if (const tk::gtk::GCharsOwner path{g_filename_from_uri(uris.Get()[0], nullptr, nullptr)}) OpenSourceFile(path.Get());
}

void MainWindow::Handle(const std::function<void()>& handler) {
  if (ending_ || destroyed_ || !form_) return;
  tk::RunHandler(app_, handler);
}

void MainWindow::OnDeleteEvent() {
  if (destroyed_ || !form_) return;
  bool canClose = true;
  Handle([this, &canClose] { form_->FormCloseQuery(canClose); });
  if (!canClose) return;  // refused, silently; the job goes on
  gtk_widget_hide(window_);
  g_application_quit(G_APPLICATION(application_));
}

void MainWindow::PickLogo() {
  // The theme's text colour tells its background: light text is written on
  // a dark window, where the logo's dark wordmark would almost vanish.
  GtkStyleContext* style = gtk_widget_get_style_context(window_);
  GdkRGBA text{};
  gtk_style_context_get_color(style, gtk_style_context_get_state(style), &text);
  const double lightness = 0.2126 * text.red + 0.7152 * text.green + 0.0722 * text.blue;
  const int onDark = lightness > 0.5 ? 1 : 0;
  if (onDark == logo_on_dark_) return;
  logo_on_dark_ = onDark;
  // At the layout's resolution; the image itself follows the screen's
  // pixels (its scale factor).
  LogoImage.SetPictures(LogoPictures(onDark != 0), dpi_);
}

void MainWindow::RequestEnd() {
  if (ending_ || destroyed_) return;
  ending_ = true;
  Timer.SetEnabled(false);
  gtk_widget_hide(window_);
  app_.EndModalDialogs();
  g_application_quit(G_APPLICATION(application_));
}

void MainWindow::Destroy() {
  if (destroyed_) return;
  app_.EndModalDialogs();
  Timer.SetEnabled(false);
  if (form_) tk::RunHandler(app_, [this] { form_->FormDestroy(); });
  destroyed_ = true;
  // The job, if one ran, has been ended: the desktop hears it is over.
  if (desktop_) desktop_->BusyChanged(false);
}

}  // namespace window
