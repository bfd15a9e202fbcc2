"""End-to-end test of the Linux program on a screen of twice the pixels
(GDK_SCALE=2), against the same window at scale 1:

    scale   at scale 1 and 2, light and dark theme: the window is the design
            at that scale, and the logo on screen is the drawing made for it,
            pixel for pixel (at scale 2 the 200 % drawing, not the 100 % one
            doubled); a picture of the window at each

    e2e_gtk_scale.py scale --program build/linux/flickwright --resources resources
                     --x-helper PATH --artifacts DIR

Exit status: 0 passed, 1 failed, 77 skipped.
"""

import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..")]
import e2e_gtk  # noqa: E402
from harness import check, log, wait_for  # noqa: E402
from pictures import Screen, drawn_difference, read_png, resized  # noqa: E402

# The logo's place in the window's client, in the design's pixels.
LOGO_AT = (16, 9)


def case_scale(s, args):
    for factor, theme, drawing in ((1, "Adwaita", "logo.png"), (2, "Adwaita", "logo_200.png"),
                                   (2, "Adwaita:dark", "logo_dark_200.png")):
        s.env["GDK_SCALE"] = str(factor)
        s.env["GTK_THEME"] = theme
        s.start()
        x, y, width, height = s.on_screen(s.window)
        check((width, height) == (494 * factor, 328 * factor),
              "the window is %dx%d at scale %d" % (width, height, factor))
        logo = s.find("icon", None, s.window)
        check(logo is not None, "no logo")
        lx, ly, lw, lh = s.on_screen(logo)
        check((lx - x, ly - y) == (LOGO_AT[0] * factor, LOGO_AT[1] * factor), "the logo is at %r" % ((lx, ly),))

        # The drawing for this scale, on the window's background (the strip
        # above the logo), against the 100 % drawing stretched to the same
        # size, which the screen must not show.
        _, _, rows = read_png(os.path.join(args.resources, drawing))
        check((lw, lh) == (len(rows[0]) // 4, len(rows)),
              "the logo is %dx%d at scale %d, %s %dx%d" % (lw, lh, factor, drawing, len(rows[0]) // 4, len(rows)))
        _, _, base = read_png(os.path.join(args.resources, drawing.replace("_200", "")))

        def drawn():
            screen = Screen(s.x.display)
            back = screen.pixel(lx + 2, y + 2)
            mean, opaque = drawn_difference(screen, lx, ly, rows, back)
            stretched, _ = drawn_difference(screen, lx, ly, resized(base, lw, lh), back)
            check(opaque > 1000, "%s is empty" % drawing)
            check(mean < 2, "the logo at scale %d in %s differs from %s (mean difference %.1f)" % (factor, theme,
                                                                                                  drawing, mean))
            return mean, stretched
        mean, stretched = wait_for("the logo drawn at scale %d in %s" % (factor, theme), drawn, 30)
        log("logo at scale %d in %s: %s, mean difference %.2f; the 100 %% drawing stretched would differ by %.2f" %
            (factor, theme, drawing, mean, stretched))
        if factor > 1:
            check(stretched > 3 * mean + 2, "the screen's logo is as near the 100 %% drawing stretched (%.2f) as "
                                            "the 200 %% drawing (%.2f)" % (stretched, mean))
        picture = "gtk_scale%d%s.png" % (factor, "_dark" if "dark" in theme else "")
        log("window at scale %d in %s:" % (factor, theme), s.screenshot(picture, window_only=True, margin=0))
        s.click(s.control("push button", "Close"))
        wait_for("the program to end", lambda: not s.running())


CASES = {"scale": case_scale}


def options(parser):
    e2e_gtk.program_options(parser)
    parser.add_argument("--resources", required=True)


if __name__ == "__main__":
    e2e_gtk.main(CASES, options, "scale-%s")
