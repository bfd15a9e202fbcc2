// TRadioGroup: a GtkFrame holding a grid of radio buttons, filled column by
// column. A hidden extra button of the group stands for "no item selected",
// since GTK cannot clear a radio group otherwise.
#include "toolkit/gtk/toolkit_gtk.h"

namespace tk::gtk {

RadioGroup::RadioGroup() : frame_(SinkWidget(gtk_frame_new(nullptr))), grid_(gtk_grid_new()) {
  gtk_grid_set_column_homogeneous(GTK_GRID(grid_), TRUE);
  gtk_grid_set_row_spacing(GTK_GRID(grid_), 2);
  gtk_widget_set_margin_start(grid_, 8);
  gtk_widget_set_margin_end(grid_, 4);
  gtk_widget_set_valign(grid_, GTK_ALIGN_CENTER);
  gtk_container_add(GTK_CONTAINER(frame_.Get()), grid_);
}

void RadioGroup::Create(const Text& caption, const std::vector<Text>& items, int columns) {
  gtk_frame_set_label(GTK_FRAME(frame_.Get()), Utf16ToUtf8(caption).c_str());
  const int count = static_cast<int>(items.size());
  const int rows = columns > 0 ? (count + columns - 1) / columns : count;
  GtkWidget* none = gtk_radio_button_new(nullptr);
  GSList* group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(none));
  for (int i = 0; i < count; ++i) {
    GtkWidget* button = gtk_radio_button_new_with_label(group, Utf16ToUtf8(items[i]).c_str());
    group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(button));
    gtk_widget_set_hexpand(button, TRUE);
    gtk_grid_attach(GTK_GRID(grid_), button, rows > 0 ? i / rows : 0, rows > 0 ? i % rows : 0, 1, 1);
    buttons_.push_back(button);
  }
  none_ = SinkWidget(none);
  buttons_.push_back(none);  // last: the "nothing selected" state, never shown
  SetItemIndex(-1);
}

bool RadioGroup::Enabled() const { return gtk_widget_get_sensitive(frame_.Get()); }

void RadioGroup::SetEnabled(bool enabled) { gtk_widget_set_sensitive(frame_.Get(), enabled); }

int RadioGroup::ItemIndex() const {
  for (size_t i = 0; i + 1 < buttons_.size(); ++i) {
    if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(buttons_[i]))) return static_cast<int>(i);
  }
  return -1;
}

void RadioGroup::SetItemIndex(int index) {
  const int items = static_cast<int>(buttons_.size()) - 1;
  GtkWidget* button = index >= 0 && index < items ? buttons_[index] : buttons_.back();
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), TRUE);
}

}  // namespace tk::gtk
