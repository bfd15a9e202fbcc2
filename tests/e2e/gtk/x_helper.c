/* What a window manager or a person's eyes would give the end-to-end tests,
 * on a bare X server:
 *   x_helper close WINDOW   ask a window to close, as a window manager's
 *                           close box does (WM_DELETE_WINDOW)
 *   x_helper cursor         print the name of the pointer's current cursor
 *   x_helper keys TEXT      give every character of TEXT (UTF-8) a key of
 *                           its own in the keyboard map, as a keyboard of
 *                           its language has, for as long as the server runs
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

/* The next code point of UTF-8 text, or -1 where it is not UTF-8. */
static long NextCodePoint(const unsigned char** text) {
  const unsigned char* s = *text;
  int length = s[0] < 0x80 ? 1 : (s[0] & 0xE0) == 0xC0 ? 2 : (s[0] & 0xF0) == 0xE0 ? 3 : (s[0] & 0xF8) == 0xF0 ? 4 : 0;
  if (!length) return -1;
  long point = length == 1 ? s[0] : s[0] & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) return -1;
    point = point << 6 | (s[i] & 0x3F);
  }
  *text = s + length;
  return point;
}

/* xdotool types a character the map lacks by binding a spare key to it for
 * the one key press and unbinding it at once; a program that reads the map
 * after the unbinding (GTK does when it is slow) sees a key with no
 * character, and the letter is lost. A key bound for good has no such race. */
static int BindKeys(Display* display, const char* utf8) {
  int first, last, perCode;
  XDisplayKeycodes(display, &first, &last);
  KeySym* map = XGetKeyboardMapping(display, (KeyCode)first, last - first + 1, &perCode);
  if (!map) return 1;
  int result = 0;
  const unsigned char* text = (const unsigned char*)utf8;
  while (*text && result == 0) {
    long point = NextCodePoint(&text);
    if (point < 0) {
      result = 1;
      break;
    }
    if (point < 0x80) continue;  /* ASCII: on every keyboard */
    KeySym sym = point < 0x100 ? (KeySym)point : (KeySym)(0x01000000 | point);
    int found = 0, spare = -1;
    for (int code = 0; code <= last - first && !found; ++code) {
      int empty = 1;
      for (int level = 0; level < perCode; ++level) {
        found |= map[code * perCode + level] == sym;
        empty &= map[code * perCode + level] == NoSymbol;
      }
      /* The last empty key: xdotool takes its spare keys from the first. */
      if (empty) spare = code;
    }
    if (found) continue;
    if (spare < 0) {
      result = 1;
      break;
    }
    for (int level = 0; level < perCode; ++level) map[spare * perCode + level] = level < 2 ? sym : NoSymbol;
    XChangeKeyboardMapping(display, first + spare, perCode, &map[spare * perCode], 1);
  }
  XSync(display, False);
  XFree(map);
  return result;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: x_helper close WINDOW | cursor | keys TEXT\n");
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
  } else if (strcmp(argv[1], "keys") == 0 && argc == 3) {
    result = BindKeys(display, argv[2]);
  }
  XCloseDisplay(display);
  return result;
}
