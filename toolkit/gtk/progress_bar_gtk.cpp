// TProgressBar on a GtkProgressBar, whose fraction is the position within
// Min..Max.
#include "toolkit/gtk/gtk_toolkit.h"

namespace tkgtk {

ProgressBar::ProgressBar(int min, int max)
    : widget_(gtk_progress_bar_new()), min_(min), max_(max < min ? min : max), position_(min) {
  SetPosition(min);
}

void ProgressBar::SetPosition(int position) {
  position_ = position < min_ ? min_ : (position > max_ ? max_ : position);
  const double span = static_cast<double>(max_) - min_;
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(widget_.get()), span > 0 ? (position_ - min_) / span : 0.0);
}

}  // namespace tkgtk
