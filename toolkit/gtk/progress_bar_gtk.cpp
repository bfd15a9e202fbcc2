// TProgressBar on a GtkProgressBar, whose fraction is the position within
// Min..Max.
#include "toolkit/gtk/toolkit_gtk.h"

namespace tk::gtk {

ProgressBar::ProgressBar() : widget_(SinkWidget(gtk_progress_bar_new())) {}

void ProgressBar::Create(int min, int max) {
  min_ = min;
  max_ = max < min ? min : max;
  SetPosition(min);
}

void ProgressBar::SetPosition(int position) {
  position_ = position < min_ ? min_ : (position > max_ ? max_ : position);
  const double span = static_cast<double>(max_) - min_;
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(widget_.Get()), span > 0 ? (position_ - min_) / span : 0.0);
}

}  // namespace tk::gtk
