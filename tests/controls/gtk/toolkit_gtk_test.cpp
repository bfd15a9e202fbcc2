// The GTK toolkit's controls on a real display (run under Xvfb): message
// boxes with their captions and icons, the error box for an error that
// escapes a handler, the timer, the screen cursor and the controls' states.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/gtk/gobject_owners_gtk.h"
#include "toolkit/gtk/toolkit_gtk.h"

namespace {

using tk::gtk::Application;
using tk::gtk::GCharsOwner;
using tk::gtk::GListOwner;
using tk::gtk::WindowOwner;

// A fatal failure in SetUp keeps googletest from running the tests. gtk_init_check reports a
// missing display as FALSE, where gtk_init would end the process without a test result.
class GtkEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }
};
// Initialised before main, so GTK's set-up is registered by the time the tests are run. Googletest
// takes ownership of the environment and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GtkEnvironment);

// Runs the main loop until `done` holds or about 30 s have passed.
bool LoopUntil(const std::function<bool()>& done) {
  // In microseconds, on a clock that does not jump when the system time is changed.
  const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
  // The condition is tested before the deadline, so one that came true in the last iteration still
  // counts as a success.
  while (!done()) {
    if (g_get_monotonic_time() > deadline) return false;
    // FALSE means do not block: with nothing to dispatch the call returns at once and the deadline
    // is looked at again. The 1 ms sleep keeps this polling from using a whole processor core.
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// What a message box showed, read while it was on screen.
struct Shown {
  // Title, text, type, icon and modal describe the latest box answered and are overwritten by the
  // next one.
  std::string title;
  std::string text;
  GtkMessageType type = GTK_MESSAGE_OTHER;
  std::string icon;  // name of the icon shown beside the text
  bool modal = false;
  // Grows by one per box answered and is not reset, so a test with several boxes checks the
  // running total.
  int count = 0;
};

// The icon name of the first visible image inside a widget, or "".
std::string ShownIcon(GtkWidget* widget) {
  // A hidden widget ends the search for its whole subtree, so an image that exists but is not on
  // screen does not count as shown.
  if (!gtk_widget_get_visible(widget)) return "";
  // The storage type is checked first because an image may hold a pixbuf or nothing, and only one
  // set by icon name has a name to give.
  if (GTK_IS_IMAGE(widget) && gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_ICON_NAME) {
    const gchar* name = nullptr;
    // The name stays the property of the image, so it is copied into the returned string and not
    // freed.
    gtk_image_get_icon_name(GTK_IMAGE(widget), &name, nullptr);
    return name ? name : "";
  }
  std::string found;
  if (GTK_IS_CONTAINER(widget)) {
    // GTK hands the caller a new list that must be freed, while the widgets in it still belong to
    // the container.
    const GListOwner children(gtk_container_get_children(GTK_CONTAINER(widget)));
    // Depth first, in the order of the children. The loop stops at the first name found, so later
    // images are not looked at.
    for (GList* l = children.Get(); l && found.empty(); l = l->next) found = ShownIcon(GTK_WIDGET(l->data));
  }
  return found;
}

// Watches for a message dialog, notes what it shows and presses OK.
guint AnswerMessageBoxes(Shown* shown) {
  // A message box blocks its caller in a main loop of its own, and this timeout is dispatched from
  // that loop. The source keeps the bare pointer to `shown`, so the caller must remove it by the
  // returned id before `shown` goes out of scope.
  return g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto* s = static_cast<Shown*>(data);
        // The list is the caller's to free, but it holds no references to the windows in it.
        const GListOwner toplevels(gtk_window_list_toplevels());
        for (GList* l = toplevels.Get(); l; l = l->next) {
          // A dialog that exists but is not mapped yet is left for a later round, 20 ms on, so the
          // notes describe what was really on screen.
          if (!GTK_IS_MESSAGE_DIALOG(l->data) || !gtk_widget_get_mapped(GTK_WIDGET(l->data))) continue;
          GtkMessageDialog* dialog = GTK_MESSAGE_DIALOG(l->data);
          s->title = gtk_window_get_title(GTK_WINDOW(dialog));
          GCharsOwner text;
          // g_object_get returns a fresh copy of the string, which the owner frees, and writes the
          // enum value straight into the notes.
          g_object_get(dialog, "text", text.Put(), "message-type", &s->type, nullptr);
          s->text = text ? text.Get() : "";
          s->icon = ShownIcon(GTK_WIDGET(dialog));
          s->modal = gtk_window_get_modal(GTK_WINDOW(dialog));
          ++s->count;
          // Comes after everything has been read, because the response ends the wait in the
          // message box and lets it take the dialog down.
          gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        }
        // The source stays installed, so one watcher answers all the boxes a test shows one after
        // another.
        return G_SOURCE_CONTINUE;
      },
      shown);
}

// The first single ampersand becomes GTK's underscore, a doubled one a literal ampersand, and one
// at the end is dropped. An underscore already in the caption is doubled, as GTK would otherwise
// take it for a mnemonic: "snake_case" becomes "snake__case".
TEST(GtkToolkit, MnemonicsFromAmpersandCaptions) {
  const struct {
    std::u16string caption;
    std::string mnemonic;
  } cases[] = {
      {u"&Open", "_Open"},
      {u"&Convert", "_Convert"},
      {u"Close", "Close"},
      {u"Save && &Quit", "Save & _Quit"},
      {u"snake_case", "snake__case"},
      {u"End&", "End"},
  };
  for (const auto& c : cases) EXPECT_EQ(tk::gtk::MnemonicFromCaption(c.caption), c.mnemonic);
}

TEST(GtkToolkit, MovFilterMatchesAnyCase) {
  // A new filter has a floating reference. Sinking it turns that into a real one, which the
  // GObjectRef then holds.
  const tk::gtk::GObjectRef<GtkFileFilter> filter(GTK_FILE_FILTER(g_object_ref_sink(gtk_file_filter_new())));
  // Glob patterns in a GTK file filter match with regard to case, so the pattern itself has to
  // cover both cases of the letters.
  gtk_file_filter_add_pattern(filter.Get(), tk::gtk::CaselessGlob("*.mov").c_str());
  const struct {
    const char* name;
    bool shown;
  } cases[] = {{"clip.mov", true},      {"CLIP.MOV", true}, {"Clip.Mov", true}, {"clip.mp4", false},
               {"clip.mov.txt", false}, {"movie", false},   {"a b.mOv", true}};
  // The pattern has to match the whole name: "clip.mov.txt" fails because something follows the
  // extension, and "movie" because it has no dot.
  for (const auto& c : cases) {
    GtkFileFilterInfo info{};
    // Tells the filter which fields of the struct are filled in. A pattern rule needs no more than
    // the display name.
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = c.name;
    EXPECT_EQ(gtk_file_filter_filter(filter.Get(), &info), c.shown) << c.name;
  }
}

TEST(GtkToolkit, MessageBoxesCarryCaptionTextAndIcon) {
  Application app(u"Flickwright");
  Shown shown;
  // Must be in place before the first box: MessageBox returns after an answer, and nobody else is
  // there to give one.
  const guint watcher = AnswerMessageBoxes(&shown);

  app.MessageBox(u"Please select one source video file.", u"ERROR", tk::TMsgIcon::Error);
  EXPECT_EQ(shown.count, 1);
  EXPECT_EQ(shown.title, "ERROR");
  EXPECT_EQ(shown.text, "Please select one source video file.");
  EXPECT_EQ(shown.type, GTK_MESSAGE_ERROR);
  EXPECT_EQ(shown.icon, "dialog-error");
  EXPECT_TRUE(shown.modal);

  // A path with '%' and quotes is shown as it is, never read as a format.
  app.MessageBox(u"Success saving as \"/tmp/100%s d\u00e9j\u00e0.mp4\".", u"INFORMATION", tk::TMsgIcon::Information);
  // The count runs on from the first box, so 2 means that this call showed exactly one more.
  EXPECT_EQ(shown.count, 2);
  EXPECT_EQ(shown.title, "INFORMATION");
  EXPECT_EQ(shown.text, "Success saving as \"/tmp/100%s d\xC3\xA9j\xC3\xA0.mp4\".");
  EXPECT_EQ(shown.type, GTK_MESSAGE_INFO);
  EXPECT_EQ(shown.icon, "dialog-information");

  // ShowMessage: the application title, no icon.
  app.ShowMessage(u"Please select one output video format.");
  EXPECT_EQ(shown.count, 3);
  EXPECT_EQ(shown.title, "Flickwright");
  EXPECT_EQ(shown.type, GTK_MESSAGE_OTHER);
  // Empty because ShownIcon met no visible image with an icon name anywhere in the dialog.
  EXPECT_EQ(shown.icon, "");
  // The watcher points at `shown` on this stack frame, so it has to go before the test returns.
  g_source_remove(watcher);
}

TEST(GtkToolkit, AnErrorEscapingAHandlerIsShownAndTheProgramGoesOn) {
  Application app(u"Flickwright");
  Shown shown;
  const guint watcher = AnswerMessageBoxes(&shown);
  bool after = false;
  // The error box comes up inside RunHandler, which returns once the watcher has pressed OK. The
  // text expected below is the exception's what().
  tk::RunHandler(app, [] { throw std::runtime_error("Cannot open file \"/x/clip.mp4\"."); });
  // Reached only when the exception did not get past RunHandler.
  after = true;
  EXPECT_TRUE(after);
  EXPECT_EQ(shown.count, 1);
  EXPECT_EQ(shown.title, "Flickwright");
  EXPECT_EQ(shown.text, "Cannot open file \"/x/clip.mp4\".");
  EXPECT_EQ(shown.type, GTK_MESSAGE_ERROR);
  EXPECT_EQ(shown.icon, "dialog-error");

  tk::RunHandler(app, [] {});  // nothing escapes: nothing shown
  EXPECT_EQ(shown.count, 1);
  g_source_remove(watcher);
}

TEST(GtkToolkit, ProcessMessagesRunsWhatIsWaiting) {
  Application app(u"Flickwright");
  int ran = 0;
  // Both functions remove themselves after one run, so a total of 2 means that a single
  // ProcessMessages call ran the two of them once each.
  g_idle_add(
      [](gpointer n) -> gboolean {
        ++*static_cast<int*>(n);
        return G_SOURCE_REMOVE;
      },
      &ran);
  g_idle_add(
      [](gpointer n) -> gboolean {
        ++*static_cast<int*>(n);
        return G_SOURCE_REMOVE;
      },
      &ran);
  app.ProcessMessages();
  EXPECT_EQ(ran, 2);
}

TEST(GtkToolkit, TimerTicksOnTheLoopUntilDisabled) {
  tk::gtk::Timer timer;
  // Setting an interval does not start the timer, as the next check shows.
  timer.SetInterval(100);
  EXPECT_FALSE(timer.Enabled());
  int ticks = 0;
  timer.OnTimer = [&] {
    ++ticks;
    // Here the timer is stopped from inside its own callback, so it must cope with its source
    // being removed while that source is being dispatched.
    if (ticks == 3) timer.SetEnabled(false);  // a tick may stop its own timer
  };
  timer.SetEnabled(true);
  EXPECT_TRUE(timer.Enabled());
  // The wait is for three ticks and not for 300 ms, so a slow machine makes the test longer but
  // does not fail it.
  ASSERT_TRUE(LoopUntil([&] { return ticks >= 3; }));
  EXPECT_FALSE(timer.Enabled());
  // No tick after the timer was disabled.
  const gint64 until = g_get_monotonic_time() + 400 * 1000;
  while (g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE);
  // The loop ran for another 400 ms, four intervals of 100 ms, and a source left behind would have
  // raised the count.
  EXPECT_EQ(ticks, 3);

  // Disabled and enabled again inside a tick: it goes on ticking.
  ticks = 0;
  // The handler is exchanged while the timer is disabled, so no tick can fall between the old one
  // and the new one.
  timer.OnTimer = [&] {
    ++ticks;
    if (ticks == 1) {
      timer.SetEnabled(false);
      timer.SetEnabled(true);
    }
  };
  timer.SetEnabled(true);
  // The first tick does the restart. Ticks two and three show that the timer survived it, even
  // though the callback that restarted it was still running.
  ASSERT_TRUE(LoopUntil([&] { return ticks >= 3; }));
  // The handler refers to locals of this test, so the timer is stopped before they go.
  timer.SetEnabled(false);
}

TEST(GtkToolkit, ScreenCursorCoversEveryWindow) {
  Application app(u"Flickwright");
  const WindowOwner firstWindow(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  const WindowOwner secondWindow(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWidget* first = firstWindow.Get();
  GtkWidget* second = secondWindow.Get();
  // Showing a toplevel realizes it. Before that it has no GdkWindow, and there would be nothing to
  // read a cursor from below.
  gtk_widget_show(first);
  gtk_widget_show(second);
  int changes = 0;
  app.OnCursorChanged = [&](tk::TCursor) { ++changes; };

  app.SetScreenCursor(tk::crHourGlass);
  EXPECT_EQ(app.ScreenCursor(), tk::crHourGlass);
  for (GtkWidget* w : {first, second}) {
    // The cursor is read from the GdkWindow itself. A null one means that none is set there and
    // the default applies.
    GdkCursor* cursor = gdk_window_get_cursor(gtk_widget_get_window(w));
    EXPECT_NE(cursor, nullptr);
  }
  app.SetScreenCursor(tk::crDefault);
  for (GtkWidget* w : {first, second}) EXPECT_EQ(gdk_window_get_cursor(gtk_widget_get_window(w)), nullptr);
  // One notification per SetScreenCursor call, not one per window: two calls with two windows open
  // give 2, not 4.
  EXPECT_EQ(changes, 2);
}

TEST(GtkToolkit, RadioGroupFillsColumnByColumn) {
  const std::vector<std::u16string> items{u"MPEG4",      u"DivX",      u"DVD (NTSC)", u"DVD (PAL)",
                                          u"VCD (NTSC)", u"VCD (PAL)", u"Xvid",       u"Song PSP"};
  tk::gtk::RadioGroup group;
  // Eight items in four columns make two rows, so the items go down a column before moving to the
  // next.
  group.Create(u"AVI Video Format", items, 4);
  const GListOwner children(gtk_container_get_children(GTK_CONTAINER(group.Grid())));
  int seen = 0;
  for (GList* l = children.Get(); l; l = l->next) {
    const std::string label = gtk_button_get_label(GTK_BUTTON(l->data));
    int column = -1, row = -1;
    // Position in the grid is a property of the child within its container, so it is asked from
    // the container and not from the button.
    gtk_container_child_get(GTK_CONTAINER(group.Grid()), GTK_WIDGET(l->data), "left-attach", &column, "top-attach",
                            &row, nullptr);
    // The order in which the grid lists its children is not relied on, so a button is matched to
    // its item by label.
    for (size_t i = 0; i < items.size(); ++i) {
      if (Utf8ToUtf16(label.c_str()) == items[i]) {
        // Index 5, "VCD (PAL)", belongs in column 5 / 2 = 2 and row 5 % 2 = 1.
        EXPECT_EQ(column, static_cast<int>(i) / 2) << label;
        EXPECT_EQ(row, static_cast<int>(i) % 2) << label;
        ++seen;
      }
    }
  }
  // Without this check, labels that match no item would skip the position checks and the test
  // would still pass.
  EXPECT_EQ(seen, 8);

  // -1 stands for no selection, both at the start and when it is set again after a choice.
  EXPECT_EQ(group.ItemIndex(), -1);
  group.SetItemIndex(0);
  EXPECT_EQ(group.ItemIndex(), 0);
  group.SetItemIndex(7);
  EXPECT_EQ(group.ItemIndex(), 7);
  group.SetItemIndex(-1);
  EXPECT_EQ(group.ItemIndex(), -1);
  group.SetEnabled(false);
  EXPECT_FALSE(group.Enabled());
}

TEST(GtkToolkit, RadioGroupLeavesNoButtonBehind) {
  // Every button of the group, the hidden "nothing selected" one too, goes
  // away with the group.
  std::vector<GtkWidget*> buttons;
  {
    tk::gtk::RadioGroup group;
    group.Create(u"AVI Video Format", {u"MPEG4", u"DivX"}, 4);
    const GListOwner children(gtk_container_get_children(GTK_CONTAINER(group.Grid())));
    // The loop below reads the first child, so an empty list has to end the test here.
    ASSERT_TRUE(children);
    // Any member leads to the whole group, including the hidden button that is not among the
    // grid's children. This list belongs to GTK and is not freed.
    for (GSList* l = gtk_radio_button_get_group(GTK_RADIO_BUTTON(children.Get()->data)); l; l = l->next) {
      buttons.push_back(GTK_WIDGET(l->data));
    }
    // Two visible items and the hidden one.
    ASSERT_EQ(buttons.size(), 3u);
    // GLib sets the registered pointer to null when the button is destroyed. It remembers the
    // address of the vector's element, so the loop takes references and the vector must not grow
    // from here on.
    for (GtkWidget*& b : buttons) g_object_add_weak_pointer(G_OBJECT(b), reinterpret_cast<gpointer*>(&b));
  }
  for (GtkWidget* b : buttons) EXPECT_EQ(b, nullptr);
}

TEST(GtkToolkit, ProgressBarKeepsItsRange) {
  tk::gtk::ProgressBar bar;
  bar.Create(0, 100);
  GtkProgressBar* widget = GTK_PROGRESS_BAR(bar.Widget());
  const struct {
    int set, position;
    double fraction;
  } cases[] = {{42, 42, 0.42}, {100, 100, 1.0}, {150, 100, 1.0}, {-5, 0, 0.0}, {0, 0, 0.0}};
  // Values outside the range are clamped: 150 gives 100 and -5 gives 0. The fraction follows the
  // clamped position, so 42 in 0 to 100 gives 0.42.
  for (const auto& c : cases) {
    bar.SetPosition(c.set);
    EXPECT_EQ(bar.Position(), c.position) << c.set;
    EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(widget), c.fraction) << c.set;
  }
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Max(), 100);
}

TEST(GtkToolkit, EditColourAndText) {
  tk::gtk::Edit edit;
  // The context belongs to the widget and follows its changes, so it is fetched once and asked
  // again after each SetColor.
  GtkStyleContext* style = gtk_widget_get_style_context(edit.Widget());
  edit.SetText(u"/tmp/d\u00e9j\u00e0 vu.mov");
  EXPECT_EQ(edit.GetText(), u"/tmp/d\u00e9j\u00e0 vu.mov");
  EXPECT_EQ(edit.Color(), tk::TColor::clWindow);
  edit.SetColor(tk::TColor::clBtnFace);
  // The button-face colour is carried by a style class on the widget, which going back to clWindow
  // must take off again.
  EXPECT_TRUE(gtk_style_context_has_class(style, "fw-btnface"));
  edit.SetColor(tk::TColor::clWindow);
  EXPECT_FALSE(gtk_style_context_has_class(style, "fw-btnface"));
  edit.Repaint();
}

TEST(GtkToolkit, LongGroupCaptionDoesNotWidenTheWindow) {
  tk::gtk::GroupBox group;
  group.SetCaption(u"Convert");
  EXPECT_EQ(group.Caption(), u"Convert");
  group.SetCaption(u"Convert to \"" + std::u16string(300, u'x') + u".mp4\" ...");
  // The caption is returned in full, however little of it there is room to draw.
  EXPECT_EQ(group.Caption(), u"Convert to \"" + std::u16string(300, u'x') + u".mp4\" ...");
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_width(group.Widget(), &minimum, &natural);
  // The minimum width is what a widget forces on its window. With 300 letters in an unshortened
  // label it would be far above this limit.
  EXPECT_LT(minimum, 463);
}

TEST(GtkToolkit, ButtonStateAndClick) {
  tk::gtk::Button button;
  button.Create(u"&Convert");
  int clicks = 0;
  std::vector<bool> states;
  // gtk_button_clicked below emits the signal without a pointer or a mapped window, which is
  // enough to reach this handler.
  button.OnClick = [&] { ++clicks; };
  // Every switch reaches the widget itself, where GTK's own accessibility and
  // the window's tab chain read it.
  g_signal_connect(button.Widget(), "notify::sensitive", G_CALLBACK(+[](GObject* w, GParamSpec*, gpointer seen) {
                     static_cast<std::vector<bool>*>(seen)->push_back(gtk_widget_get_sensitive(GTK_WIDGET(w)));
                   }),
                   &states);
  EXPECT_EQ(std::string(gtk_button_get_label(GTK_BUTTON(button.Widget()))), "_Convert");
  // Without this flag GTK would show the underscore as a character instead of underlining the
  // letter after it.
  EXPECT_TRUE(gtk_button_get_use_underline(GTK_BUTTON(button.Widget())));
  gtk_button_clicked(GTK_BUTTON(button.Widget()));
  EXPECT_EQ(clicks, 1);
  button.SetEnabled(false);
  EXPECT_FALSE(button.Enabled());
  button.SetEnabled(true);
  EXPECT_TRUE(button.Enabled());
  // Exactly two notifications in this order: off, then on, with no repeated or intermediate state.
  EXPECT_EQ(states, (std::vector<bool>{false, true}));
}

TEST(GtkToolkit, FormCloseAsksLikeTheCloseBox) {
  const WindowOwner owned(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWidget* window = owned.Get();
  gtk_widget_show(window);
  int asked = 0;
  // TRUE stops the default handling of the event, which would destroy the window.
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer n) -> gboolean {
                     ++*static_cast<int*>(n);
                     return TRUE;  // refused
                   }),
                   &asked);
  tk::gtk::Form form(GTK_WINDOW(window));
  form.Close();
  // The request may arrive through the main loop and not within Close itself, so the test runs the
  // loop until it has been seen.
  ASSERT_TRUE(LoopUntil([&] { return asked == 1; }));
  // The handler refused, so Close must leave the window alone, just as a refused click on the
  // close box does.
  EXPECT_TRUE(gtk_widget_get_visible(window));
}

}  // namespace
