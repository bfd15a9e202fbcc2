// TForm: Close asks the window to close exactly as the window manager's close
// box does, so the same close query answers both.
#include "toolkit/gtk/toolkit_gtk.h"

namespace tk::gtk {

void Form::Close() { gtk_window_close(window_); }

}  // namespace tk::gtk
