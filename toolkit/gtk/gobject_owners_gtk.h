// Owners of what GLib and GTK hand out to be freed: a reference to a GObject
// (widgets, pictures, cursors, files, style providers), a dialog window, a
// string, a string vector, a list. Each is released exactly once, by its owner.
#pragma once

#include <gtk/gtk.h>

#include "base/pointer_owner.h"

namespace tk::gtk {

// One reference to a GObject of type T.
template <typename T>
using GObjectRef = PointerOwner<T*, g_object_unref>;

// A widget kept alive by the C++ object that wraps it, so that the object
// may outlive the widget's container without dangling.
using WidgetRef = GObjectRef<GtkWidget>;
// Takes the floating reference of a new widget.
inline WidgetRef SinkWidget(GtkWidget* widget) { return WidgetRef(GTK_WIDGET(g_object_ref_sink(widget))); }

// A window of one's own (a dialog): destroyed, which also drops the
// reference GTK keeps for every window.
using WindowOwner = PointerOwner<GtkWidget*, gtk_widget_destroy>;

using GCharsOwner = PointerOwner<gchar*, g_free>;
using GStrvOwner = PointerOwner<gchar**, g_strfreev>;
// A list whose items belong to someone else: only the links are freed.
using GListOwner = PointerOwner<GList*, g_list_free>;

}  // namespace tk::gtk
