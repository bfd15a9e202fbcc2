/* What a window manager or a person's eyes would give the end-to-end tests,
 * on a bare X server:
 *   x_helper close WINDOW   ask a window to close, as a window manager's
 *                           close box does (WM_DELETE_WINDOW)
 *   x_helper cursor         print the name of the pointer's current cursor
 *
 * An animated cursor (the theme's "watch") shows its frames, which carry no
 * name; such a frame is recognised by comparing it with the theme's images.
 */
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int CloseWindow(Display* display, Window window) {
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display, window, False, NoEventMask, &event)) return 1;
  XSync(display, False);
  return 0;
}

/* Whether the cursor image is one of the frames of a theme cursor. */
static int IsThemeCursor(Display* display, const XFixesCursorImage* image, const char* name) {
  XcursorImages* frames = XcursorLibraryLoadImages(name, XcursorGetTheme(display), image->width);
  if (!frames) return 0;
  int found = 0;
  for (int f = 0; f < frames->nimage && !found; ++f) {
    const XcursorImage* frame = frames->images[f];
    if (frame->width != image->width || frame->height != image->height) continue;
    int same = 1;
    for (unsigned long i = 0; same && i < (unsigned long)frame->width * frame->height; ++i) {
      same = (frame->pixels[i] & 0xFFFFFFFFu) == (image->pixels[i] & 0xFFFFFFFFul);
    }
    found = same;
  }
  XcursorImagesDestroy(frames);
  return found;
}

static int PrintCursor(Display* display) {
  int eventBase, errorBase;
  if (!XFixesQueryExtension(display, &eventBase, &errorBase)) return 1;
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) return 1;
  const char* name = image->name && image->name[0] ? image->name : "";
  if (!name[0] && IsThemeCursor(display, image, "watch")) name = "watch";
  printf("%s\n", name);
  XFree(image);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: x_helper close WINDOW | cursor\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "x_helper: cannot open the display\n");
    return 1;
  }
  int result = 2;
  if (strcmp(argv[1], "close") == 0 && argc == 3) {
    result = CloseWindow(display, (Window)strtoul(argv[2], NULL, 0));
  } else if (strcmp(argv[1], "cursor") == 0) {
    result = PrintCursor(display);
  }
  XCloseDisplay(display);
  return result;
}
