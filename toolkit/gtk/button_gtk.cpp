// TButton on a GtkButton; its '&' caption becomes a GTK mnemonic (Alt+letter).
#include "toolkit/gtk/toolkit_gtk.h"

namespace tk::gtk {

// Runs OnClick, if one is set, whenever the GTK button is clicked. The signal carries this
// object's address, so the object must stay in place while the widget can emit clicks.
Button::Button() : widget_(SinkWidget(gtk_button_new())) {
  g_signal_connect(widget_.Get(), "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                     auto* button = static_cast<Button*>(self);
                     if (button->OnClick) button->OnClick();
                   }),
                   this);
}

void Button::Create(const Text& caption) {
  // Makes GTK read the underscores from MnemonicFromCaption: "&Go_on" arrives as "_Go__on" and
  // shows as "Go_on".
  gtk_button_set_use_underline(GTK_BUTTON(widget_.Get()), TRUE);
  gtk_button_set_label(GTK_BUTTON(widget_.Get()), MnemonicFromCaption(caption).c_str());
}

bool Button::Enabled() const { return gtk_widget_get_sensitive(widget_.Get()); }

void Button::SetEnabled(bool enabled) { gtk_widget_set_sensitive(widget_.Get(), enabled); }

}  // namespace tk::gtk
