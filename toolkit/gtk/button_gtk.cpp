// TButton on a GtkButton; its '&' caption becomes a GTK mnemonic (Alt+letter).
#include "toolkit/gtk/gtk_toolkit.h"

namespace tkgtk {

Button::Button(const Text& caption) : widget_(gtk_button_new_with_mnemonic(MnemonicFromCaption(caption).c_str())) {
  g_signal_connect(widget_.get(), "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                     auto* button = static_cast<Button*>(self);
                     if (button->OnClick) button->OnClick();
                   }),
                   this);
}

bool Button::Enabled() const { return gtk_widget_get_sensitive(widget_.get()); }

void Button::SetEnabled(bool enabled) {
  gtk_widget_set_sensitive(widget_.get(), enabled);
  if (OnEnabledChanged) OnEnabledChanged(enabled);
}

}  // namespace tkgtk
