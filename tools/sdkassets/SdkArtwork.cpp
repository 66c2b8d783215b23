/*
 * Draws a set of interface pictures as vector shapes with cairo and saves each as two PNG files,
 * one at its nominal size and one at twice that. A table pairs each file name with a size in
 * points and a drawing function; the writer walks it, scales a fresh context and calls the
 * function, which therefore works in the same points for both files. What passes between the calls
 * inside a drawing is the context's current path and source colour. Helpers add shapes to the
 * path, and a fill or stroke paints it in the colour set last and empties it.
 */
#include "SdkArtwork.h"

#include <cairo.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Channels run from 0 to 255 and are brought to cairo's 0 to 1, while alpha is given as 0 to 1
// already. The colour stays in force until the next source is set, so one call can serve several
// shapes.
void rgb(cairo_t* cr, int r, int g, int b, double a = 1.0) {
    cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, a);
}

// Adds the outline to the path without painting it, so callers can fill, stroke or clip with it.
// The arcs run clockwise from the top right corner, since y grows downwards, and cairo_arc joins
// each arc to the end of the one before with a straight line, which makes the sides.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without a new sub-path, the first arc would be joined by a line to whatever point the path
    // ended on.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Starts its own sub-path, so several circles can be gathered and painted by one fill or stroke
// with no lines between them.
void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

// Strokes everything gathered in the path and empties it. The width is in points, so the context's
// scale turns 2 into 4 pixels in the double-size file.
void strokeLine(cairo_t* cr, double width) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// A chevron pointing left, right or down, centred in w x h.
void chevron(cairo_t* cr, double w, double h, double size, int direction, double width) {
    // s is half the size. For the back arrow, size 14 in 25 x 25, s is 7 and the centre 12.5: the
    // tip lies at x 9 and the arms end at x 16, y 5.5 and 19.5. The arrow is thus 14 high but 7
    // wide.
    const double cx = w / 2, cy = h / 2, s = size / 2;
    if (direction == 0) { // left
        cairo_move_to(cr, cx + s / 2, cy - s);
        cairo_line_to(cr, cx - s / 2, cy);
        cairo_line_to(cr, cx + s / 2, cy + s);
    } else if (direction == 1) { // right
        cairo_move_to(cr, cx - s / 2, cy - s);
        cairo_line_to(cr, cx + s / 2, cy);
        cairo_line_to(cr, cx - s / 2, cy + s);
    } else { // down
        // Any direction but 0 and 1 comes here. The proportions are turned, so size 8 gives an
        // arrow 8 wide and 4 high.
        cairo_move_to(cr, cx - s, cy - s / 2);
        cairo_line_to(cr, cx, cy + s / 2);
        cairo_line_to(cr, cx + s, cy - s / 2);
    }
    strokeLine(cr, width);
}

// A framed mountain-and-sun picture: the placeholder of missing pictures.
void picture(cairo_t* cr, double w, double h) {
    rgb(cr, 238, 238, 238);
    // Paints the whole surface, so this picture has no transparent parts.
    cairo_paint(cr);
    // The frame is half the shorter side wide and 0.8 of that high. At 60 x 60, s is 30 and the
    // frame is 30 x 24, placed at 15, 18.
    const double s = std::min(w, h) * 0.5;
    const double x = (w - s) / 2, y = (h - s * 0.8) / 2;
    rgb(cr, 190, 190, 190);
    roundedRect(cr, x, y, s, s * 0.8, s * 0.08);
    // The lower limit keeps the frame at least one point thick in small pictures, where 0.06 of s
    // would fall below it.
    strokeLine(cr, std::max(1.0, s * 0.06));
    circle(cr, x + s * 0.7, y + s * 0.25, s * 0.09);
    cairo_fill(cr);
    // Two peaks on a common base line at 0.7 of s, which stays above the frame's bottom edge at
    // 0.8 of s.
    cairo_move_to(cr, x + s * 0.1, y + s * 0.7);
    cairo_line_to(cr, x + s * 0.38, y + s * 0.36);
    cairo_line_to(cr, x + s * 0.58, y + s * 0.58);
    cairo_line_to(cr, x + s * 0.7, y + s * 0.46);
    cairo_line_to(cr, x + s * 0.9, y + s * 0.7);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void navBack(cairo_t* cr, double w, double h) {
    rgb(cr, 51, 51, 51);
    chevron(cr, w, h, 14, 0, 2.2);
}

void noPic(cairo_t* cr, double w, double h) {
    picture(cr, w, h);
}

void emptyList(cairo_t* cr, double w, double h) {
    // An empty tray: the list pages' "nothing here" picture.
    rgb(cr, 205, 205, 205);
    cairo_move_to(cr, w * 0.15, h * 0.55);
    cairo_line_to(cr, w * 0.3, h * 0.25);
    cairo_line_to(cr, w * 0.7, h * 0.25);
    cairo_line_to(cr, w * 0.85, h * 0.55);
    cairo_line_to(cr, w * 0.85, h * 0.8);
    cairo_line_to(cr, w * 0.15, h * 0.8);
    cairo_close_path(cr);
    strokeLine(cr, 3);
    // The tray's front lip. It starts and ends on the corners of the outline at 0.55 of the
    // height, and dips to 0.63 in the middle.
    cairo_move_to(cr, w * 0.15, h * 0.55);
    cairo_line_to(cr, w * 0.38, h * 0.55);
    cairo_line_to(cr, w * 0.42, h * 0.63);
    cairo_line_to(cr, w * 0.58, h * 0.63);
    cairo_line_to(cr, w * 0.62, h * 0.55);
    cairo_line_to(cr, w * 0.85, h * 0.55);
    strokeLine(cr, 3);
}

void gamePlace(cairo_t* cr, double w, double h) {
    rgb(cr, 242, 242, 242);
    // The area outside the rounded corners stays transparent, as a new image surface starts out
    // empty.
    roundedRect(cr, 0, 0, w, h, w * 0.2);
    cairo_fill(cr);
    // A game pad.
    rgb(cr, 200, 200, 200);
    roundedRect(cr, w * 0.18, h * 0.35, w * 0.64, h * 0.32, h * 0.14);
    cairo_fill(cr);
    // The background colour again, so that the cross and the buttons look cut out of the pad.
    rgb(cr, 242, 242, 242);
    // Two bars make the cross. Both run the same way round, so cairo's default winding rule fills
    // the square where they overlap too.
    cairo_rectangle(cr, w * 0.28, h * 0.48, w * 0.14, h * 0.06);
    cairo_rectangle(cr, w * 0.32, h * 0.44, w * 0.06, h * 0.14);
    cairo_fill(cr);
    circle(cr, w * 0.63, h * 0.47, w * 0.035);
    circle(cr, w * 0.7, h * 0.55, w * 0.035);
    cairo_fill(cr);
}

// The floating button: an orange disc with a user glyph; at the left and right edges only
// the inner half shows, dimmed.
void floatingFace(cairo_t* cr, double w, double h, int side) {
    // Leaves a one-point margin: r is 24 in a 50-point picture. Side 0 then puts the centre at 13
    // and the disc from -11 to 37; side 2 puts it at 37, reaching to 61. The part beyond the
    // picture is cut off.
    const double r = w / 2 - 1;
    const double cx = side == 0 ? w / 2 - r * 0.5 : side == 2 ? w / 2 + r * 0.5 : w / 2;
    const double alpha = side == 1 ? 1.0 : 0.7;
    // A clip can only be narrowed further, so the saved state is what lifts it again at the end.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    rgb(cr, 255, 128, 0, alpha);
    circle(cr, cx, h / 2, r);
    cairo_fill(cr);
    // At an edge, white at 0.7 lies over a disc at 0.7, so the ring and glyph come out 0.91 opaque
    // there.
    rgb(cr, 255, 255, 255, alpha);
    circle(cr, cx, h / 2, r - 3);
    strokeLine(cr, 2);
    circle(cr, cx, h / 2 - r * 0.2, r * 0.22);
    cairo_fill(cr);
    // The shoulders: from pi to 2 pi the arc passes over the top, and the fill closes it with a
    // straight line below. It needs no new sub-path, because the fill of the head has emptied the
    // path.
    cairo_arc(cr, cx, h / 2 + r * 0.5, r * 0.4, kPi, 2 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
}
// The table calls every drawing with just a context and a size, so small functions like this one
// supply the extra argument.
void floatingLeft(cairo_t* cr, double w, double h) {
    floatingFace(cr, w, h, 0);
}
void floatingCenter(cairo_t* cr, double w, double h) {
    floatingFace(cr, w, h, 1);
}
void floatingRight(cairo_t* cr, double w, double h) {
    floatingFace(cr, w, h, 2);
}

// The user centre's five tab icons, grey (0) and orange when selected (1).
void tabColour(cairo_t* cr, bool selected) {
    if (selected)
        rgb(cr, 255, 128, 0);
    else
        rgb(cr, 150, 150, 150);
}
// Roof and walls are separate open lines. In 25 points the walls start about 1.2 points below the
// roof line; the two-point strokes with their round ends close that gap, which thinner ones might
// show.
void tabHome(cairo_t* cr, double w, double h, bool selected) {
    tabColour(cr, selected);
    cairo_move_to(cr, w * 0.12, h * 0.48);
    cairo_line_to(cr, w * 0.5, h * 0.14);
    cairo_line_to(cr, w * 0.88, h * 0.48);
    strokeLine(cr, 2);
    cairo_move_to(cr, w * 0.24, h * 0.42);
    cairo_line_to(cr, w * 0.24, h * 0.86);
    cairo_line_to(cr, w * 0.76, h * 0.86);
    cairo_line_to(cr, w * 0.76, h * 0.42);
    strokeLine(cr, 2);
}
void tabGift(cairo_t* cr, double w, double h, bool selected) {
    tabColour(cr, selected);
    // Box and lid overlap slightly, from 0.38 to 0.4 of the height, so their outlines join.
    cairo_rectangle(cr, w * 0.16, h * 0.38, w * 0.68, h * 0.48);
    cairo_rectangle(cr, w * 0.1, h * 0.26, w * 0.8, h * 0.14);
    strokeLine(cr, 2);
    cairo_move_to(cr, w * 0.5, h * 0.26);
    cairo_line_to(cr, w * 0.5, h * 0.86);
    strokeLine(cr, 2);
    // The two loops of the bow. In a square icon their lower edge is at 0.18 + 0.08 = 0.26, which
    // is the top of the lid.
    circle(cr, w * 0.4, h * 0.18, w * 0.08);
    circle(cr, w * 0.6, h * 0.18, w * 0.08);
    strokeLine(cr, 1.5);
}
void tabBook(cairo_t* cr, double w, double h, bool selected) {
    tabColour(cr, selected);
    // One unbroken line: from the top of the spine round the left page to its foot, round the
    // right page back to the top, then down the spine. A single stroke thus draws both pages and
    // the fold.
    cairo_move_to(cr, w * 0.5, h * 0.24);
    cairo_curve_to(cr, w * 0.36, h * 0.14, w * 0.2, h * 0.16, w * 0.1, h * 0.2);
    cairo_line_to(cr, w * 0.1, h * 0.82);
    cairo_curve_to(cr, w * 0.2, h * 0.78, w * 0.36, h * 0.76, w * 0.5, h * 0.86);
    cairo_curve_to(cr, w * 0.64, h * 0.76, w * 0.8, h * 0.78, w * 0.9, h * 0.82);
    cairo_line_to(cr, w * 0.9, h * 0.2);
    cairo_curve_to(cr, w * 0.8, h * 0.16, w * 0.64, h * 0.14, w * 0.5, h * 0.24);
    cairo_line_to(cr, w * 0.5, h * 0.86);
    strokeLine(cr, 2);
}
void tabService(cairo_t* cr, double w, double h, bool selected) {
    tabColour(cr, selected);
    // The headband, an upper half circle whose ends at 0.2 and 0.8 of the width land on the two
    // ear pads filled below.
    cairo_arc(cr, w * 0.5, h * 0.5, w * 0.3, kPi, 2 * kPi);
    strokeLine(cr, 2);
    roundedRect(cr, w * 0.12, h * 0.46, w * 0.14, h * 0.26, 2);
    roundedRect(cr, w * 0.74, h * 0.46, w * 0.14, h * 0.26, 2);
    cairo_fill(cr);
    // The microphone arm starts at the lower edge of the right pad, 0.46 + 0.26 = 0.72 of the
    // height.
    cairo_move_to(cr, w * 0.81, h * 0.72);
    cairo_curve_to(cr, w * 0.8, h * 0.86, w * 0.66, h * 0.88, w * 0.56, h * 0.88);
    strokeLine(cr, 1.5);
}
// A page of text with a folded corner: the guides.
void tabGuide(cairo_t* cr, double w, double h, bool selected) {
    tabColour(cr, selected);
    // The outline leaves out the top right corner, and closing the path draws the slanted edge
    // there. The next stroke adds the two other sides of the folded flap.
    cairo_move_to(cr, w * 0.62, h * 0.1);
    cairo_line_to(cr, w * 0.2, h * 0.1);
    cairo_line_to(cr, w * 0.2, h * 0.9);
    cairo_line_to(cr, w * 0.8, h * 0.9);
    cairo_line_to(cr, w * 0.8, h * 0.28);
    cairo_close_path(cr);
    strokeLine(cr, 2);
    cairo_move_to(cr, w * 0.62, h * 0.1);
    cairo_line_to(cr, w * 0.62, h * 0.28);
    cairo_line_to(cr, w * 0.8, h * 0.28);
    strokeLine(cr, 1.5);
    // Each move starts a new sub-path, so the three lines of text stay apart and share the one
    // stroke after the loop.
    for (double y : {0.46, 0.6, 0.74}) {
        cairo_move_to(cr, w * 0.32, h * y);
        cairo_line_to(cr, w * 0.68, h * y);
    }
    strokeLine(cr, 1.5);
}
// In these pairs the ending 0 is the icon at rest and 1 the selected one, matching the file names
// in the table.
void tabOne0(cairo_t* cr, double w, double h) {
    tabHome(cr, w, h, false);
}
void tabOne1(cairo_t* cr, double w, double h) {
    tabHome(cr, w, h, true);
}
void tabTwo0(cairo_t* cr, double w, double h) {
    tabGift(cr, w, h, false);
}
void tabTwo1(cairo_t* cr, double w, double h) {
    tabGift(cr, w, h, true);
}
void tabThree0(cairo_t* cr, double w, double h) {
    tabBook(cr, w, h, false);
}
void tabThree1(cairo_t* cr, double w, double h) {
    tabBook(cr, w, h, true);
}
// Tab four takes the guide and tab five the service icon, the reverse of the order in which their
// drawing functions stand.
void tabFour0(cairo_t* cr, double w, double h) {
    tabGuide(cr, w, h, false);
}
void tabFour1(cairo_t* cr, double w, double h) {
    tabGuide(cr, w, h, true);
}
void tabFive0(cairo_t* cr, double w, double h) {
    tabService(cr, w, h, false);
}
void tabFive1(cairo_t* cr, double w, double h) {
    tabService(cr, w, h, true);
}

// The profile's game-box entry: a game pad, grey as the tab icons at rest.
void gameBox(cairo_t* cr, double w, double h) {
    tabColour(cr, false);
    roundedRect(cr, w * 0.08, h * 0.26, w * 0.84, h * 0.5, h * 0.2);
    strokeLine(cr, 2);
    // The direction cross is two separate lines with round ends, centred at half the pad's height.
    // It is stroked before the buttons join the path, since those are filled.
    cairo_move_to(cr, w * 0.24, h * 0.51);
    cairo_line_to(cr, w * 0.44, h * 0.51);
    cairo_move_to(cr, w * 0.34, h * 0.41);
    cairo_line_to(cr, w * 0.34, h * 0.61);
    strokeLine(cr, 1.8);
    circle(cr, w * 0.66, h * 0.45, w * 0.045);
    circle(cr, w * 0.76, h * 0.57, w * 0.045);
    cairo_fill(cr);
}

void autoArrow(cairo_t* cr, double w, double h) {
    rgb(cr, 102, 102, 102);
    chevron(cr, w, h, 8, 2, 1.5);
}

// The same arrow as autoArrow, in a lighter grey.
void subArrow(cairo_t* cr, double w, double h) {
    rgb(cr, 153, 153, 153);
    chevron(cr, w, h, 8, 2, 1.5);
}

void webMore(cairo_t* cr, double w, double h) {
    rgb(cr, 51, 51, 51);
    // At 25 points the dots have a radius of 2 and their centres lie at 5.5, 12.5 and 19.5.
    for (int i = -1; i <= 1; ++i)
        circle(cr, w / 2 + i * w * 0.28, h / 2, w * 0.08);
    cairo_fill(cr);
}

// The comment bar's emoji button, and the keyboard face it turns into.
void emojiFace(cairo_t* cr, double w, double h) {
    rgb(cr, 120, 120, 120);
    circle(cr, w / 2, h / 2, w * 0.4);
    strokeLine(cr, 1.8);
    circle(cr, w * 0.37, h * 0.42, w * 0.05);
    circle(cr, w * 0.63, h * 0.42, w * 0.05);
    cairo_fill(cr);
    // With y growing downwards, angles from 0.15 pi to 0.85 pi run along the lower side of the
    // circle, which gives a smile.
    cairo_arc(cr, w / 2, h * 0.52, w * 0.2, 0.15 * kPi, 0.85 * kPi);
    strokeLine(cr, 1.8);
}
void emojiKeyboard(cairo_t* cr, double w, double h) {
    rgb(cr, 120, 120, 120);
    roundedRect(cr, w * 0.1, h * 0.25, w * 0.8, h * 0.5, 3);
    strokeLine(cr, 1.8);
    // Two rows of four keys. The columns start at 0.2, 0.36, 0.52 and 0.68 of the width and the
    // last key ends at 0.76, inside the frame's edge at 0.9.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            cairo_rectangle(cr, w * (0.2 + col * 0.16), h * (0.34 + row * 0.13), w * 0.08, h * 0.07);
    cairo_fill(cr);
    cairo_rectangle(cr, w * 0.3, h * 0.6, w * 0.4, h * 0.06);
    cairo_fill(cr);
}

// The comments page's banner: a warm gradient with speech bubbles.
void commentBanner(cairo_t* cr, double w, double h) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.55, 0.2);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.95, 0.3, 0.45);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    // The context holds its own reference to the gradient, so this gives back only the one from
    // its creation.
    cairo_pattern_destroy(p);
    rgb(cr, 255, 255, 255, 0.9);
    roundedRect(cr, w * 0.08, h * 0.2, w * 0.36, h * 0.36, h * 0.1);
    cairo_fill(cr);
    // The bubble's tail begins at 0.55 of the height, just inside the bubble's lower edge at 0.56,
    // so no gap shows between them. The fill closes the triangle.
    cairo_move_to(cr, w * 0.14, h * 0.55);
    cairo_line_to(cr, w * 0.12, h * 0.7);
    cairo_line_to(cr, w * 0.22, h * 0.55);
    cairo_fill(cr);
    rgb(cr, 255, 255, 255, 0.6);
    roundedRect(cr, w * 0.5, h * 0.42, w * 0.3, h * 0.3, h * 0.1);
    cairo_fill(cr);
    rgb(cr, 255, 140, 60);
    // Dots at 0.18, 0.26 and 0.34 of the width, centred in the left bubble, which runs from 0.08
    // to 0.44.
    for (int i = 0; i < 3; ++i)
        circle(cr, w * (0.18 + i * 0.08), h * 0.38, h * 0.04);
    cairo_fill(cr);
    rgb(cr, 255, 255, 255, 0.25);
    // A large pale circle that runs over the top and right edges, where the surface crops it.
    circle(cr, w * 0.92, h * 0.1, h * 0.4);
    cairo_fill(cr);
}

void thumb(cairo_t* cr, double w, double h, bool good) {
    if (good)
        rgb(cr, 255, 128, 0);
    else
        rgb(cr, 160, 160, 160);
    // Cuff and hand are gathered in one path, so the single fill or stroke at the end paints both:
    // solid when good is set, an outline otherwise.
    cairo_rectangle(cr, w * 0.1, h * 0.45, w * 0.18, h * 0.45);
    cairo_move_to(cr, w * 0.34, h * 0.45);
    cairo_line_to(cr, w * 0.5, h * 0.1);
    cairo_curve_to(cr, w * 0.62, h * 0.1, w * 0.62, h * 0.25, w * 0.58, h * 0.38);
    cairo_line_to(cr, w * 0.88, h * 0.38);
    cairo_line_to(cr, w * 0.8, h * 0.9);
    cairo_line_to(cr, w * 0.34, h * 0.9);
    cairo_close_path(cr);
    if (good)
        cairo_fill(cr);
    else
        strokeLine(cr, 1.3);
}
void goodNot(cairo_t* cr, double w, double h) {
    thumb(cr, w, h, false);
}
void goodYes(cairo_t* cr, double w, double h) {
    thumb(cr, w, h, true);
}

// The comment reward ribbons by level: purple for level 1, gold above.
void ribbon(cairo_t* cr, double w, double h, int level) {
    if (level == 1)
        rgb(cr, 97, 55, 231);
    else
        rgb(cr, 230, 160, 77);
    // The right end has a notch 0.4 of the height deep. At 44 x 16 its point lies at x 37.6.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, 0);
    cairo_line_to(cr, w - h * 0.4, h / 2);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    rgb(cr, 255, 255, 255);
    // One dot per level. At a height of 16 the centres are 8.8, 18.4 and 28, and the third dot
    // ends at 31.2, clear of the notch. A fourth would run into it.
    for (int i = 0; i < level; ++i)
        circle(cr, h * 0.55 + i * h * 0.6, h / 2, h * 0.2);
    cairo_fill(cr);
}
void gold1(cairo_t* cr, double w, double h) {
    ribbon(cr, w, h, 1);
}
void gold2(cairo_t* cr, double w, double h) {
    ribbon(cr, w, h, 2);
}
void gold3(cairo_t* cr, double w, double h) {
    ribbon(cr, w, h, 3);
}

// Coupon backgrounds: a coloured stub and a white body with notches on the tear line, the
// stub inside the part the screens keep unstretched (their left cap insets: 36 points in
// the cell, 226 in "my coupons").
void coupon(cairo_t* cr, double w, double h, double stub, int r, int g, int b) {
    rgb(cr, 255, 255, 255);
    roundedRect(cr, 0, 0, w, h, 6);
    cairo_fill(cr);
    rgb(cr, r, g, b);
    // Clipping to the body's outline rounds the stub's left corners while its right edge stays
    // straight. The restore lifts the clip before the notches are cut.
    cairo_save(cr);
    roundedRect(cr, 0, 0, w, h, 6);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, stub, h);
    cairo_fill(cr);
    cairo_restore(cr);
    // This operator erases to transparent whatever the source colour is. The circles are centred
    // on the top and bottom edges, so half of each bites into the coupon.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    circle(cr, stub, 0, 6);
    circle(cr, stub, h, 6);
    cairo_fill(cr);
    // Back to normal painting; anything drawn later on this context would otherwise erase as well.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}
// The stub of 30 and the notch radius of 6 end exactly at the 36-point inset. In the two larger
// coupons 110 + 6 = 116 lies well within 226.
void couponCell(cairo_t* cr, double w, double h) {
    coupon(cr, w, h, 30, 255, 110, 60);
}
void myCouponFresh(cairo_t* cr, double w, double h) {
    coupon(cr, w, h, 110, 255, 128, 0);
}
void myCouponUsed(cairo_t* cr, double w, double h) {
    coupon(cr, w, h, 110, 190, 190, 190);
}

// Pay method buttons: a grey frame, and an orange one with a tick in the corner.
void payNormal(cairo_t* cr, double w, double h) {
    rgb(cr, 255, 255, 255);
    // A line one point wide reaches half a point to each side of its path, so the inset of 0.5
    // keeps the whole frame inside the picture.
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 4);
    // Keeps the path after the fill, so the frame can be stroked along the same outline.
    cairo_fill_preserve(cr);
    rgb(cr, 220, 220, 220);
    strokeLine(cr, 1);
}
void paySelected(cairo_t* cr, double w, double h) {
    rgb(cr, 255, 247, 240);
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 4);
    cairo_fill_preserve(cr);
    rgb(cr, 255, 128, 0);
    strokeLine(cr, 1);
    // The corner wedge follows the button's rounding. At 100 x 40 it runs from 100, 24 down to
    // 100, 36, round the corner to 96, 40 and on to 84, 40, and closing it draws the slant on
    // which the tick sits.
    cairo_move_to(cr, w, h - 16);
    cairo_line_to(cr, w, h - 4);
    cairo_arc(cr, w - 4, h - 4, 4, 0, kPi / 2);
    cairo_line_to(cr, w - 16, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    rgb(cr, 255, 255, 255);
    cairo_move_to(cr, w - 8, h - 5);
    cairo_line_to(cr, w - 5.5, h - 2.5);
    cairo_line_to(cr, w - 1.5, h - 7.5);
    strokeLine(cr, 1.2);
}
void payTitleIcon(cairo_t* cr, double w, double h) {
    rgb(cr, 255, 128, 0);
    roundedRect(cr, w * 0.08, h * 0.2, w * 0.84, h * 0.62, 2);
    cairo_fill(cr);
    rgb(cr, 255, 255, 255);
    // The stripe and the small patch are painted white over the orange card, not cut out of it, so
    // they stay white on any background.
    cairo_rectangle(cr, w * 0.08, h * 0.34, w * 0.84, h * 0.12);
    cairo_fill(cr);
    cairo_rectangle(cr, w * 0.6, h * 0.58, w * 0.2, h * 0.1);
    cairo_fill(cr);
}

} // namespace

// The table is built on the first call, and later calls return the same one. Each row holds the
// file name without its ending, the width and height in points, and the drawing function. To add a
// picture, write a function with that signature and give it a row.
const std::vector<SdkArtwork::Piece>& SdkArtwork::pieces() {
    static const std::vector<Piece> all = {
        {"Pyx_nav_back", 25, 25, navBack},
        {"pyx_noPic", 60, 60, noPic},
        {"pyx_tab_noPic", 120, 95, emptyList},
        {"pyx_tab_gamePlace", 60, 60, gamePlace},
        {"pyx_suIcon_left", 50, 50, floatingLeft},
        {"pyx_suIcon_center", 50, 50, floatingCenter},
        {"pyx_suIcon_right", 50, 50, floatingRight},
        {"pyx_tabbar_one0", 25, 25, tabOne0},
        {"pyx_tabbar_one1", 25, 25, tabOne1},
        {"pyx_tabbar_two0", 25, 25, tabTwo0},
        {"pyx_tabbar_two1", 25, 25, tabTwo1},
        {"pyx_tabbar_three0", 25, 25, tabThree0},
        {"pyx_tabbar_three1", 25, 25, tabThree1},
        {"pyx_tabbar_four0", 25, 25, tabFour0},
        {"pyx_tabbar_four1", 25, 25, tabFour1},
        {"pyx_tabbar_five0", 25, 25, tabFive0},
        {"pyx_tabbar_five1", 25, 25, tabFive1},
        {"pyx_su_gameBox", 25, 25, gameBox},
        {"pyx_tab_autoArrow", 15, 15, autoArrow},
        {"pyx_login_subArrow", 15, 15, subArrow},
        {"pyx_tab_webMore", 25, 25, webMore},
        {"pyx_tab_emoji0", 30, 30, emojiFace},
        {"pyx_tab_emoji1", 30, 30, emojiKeyboard},
        {"pyx_tab_ping_topPic", 375, 120, commentBanner},
        {"pyx_tab_ping_good0", 16, 16, goodNot},
        {"pyx_tab_ping_good1", 16, 16, goodYes},
        {"pyx_tab_ping_gold1", 44, 16, gold1},
        {"pyx_tab_ping_gold2", 44, 16, gold2},
        {"pyx_tab_ping_gold3", 44, 16, gold3},
        {"pyx_su_couponCellBg", 345, 90, couponCell},
        {"pyx_tab_myCouponBg0", 345, 90, myCouponFresh},
        {"pyx_tab_myCouponBg1", 345, 90, myCouponUsed},
        {"vyk_pay_btnNormalBg", 100, 40, payNormal},
        {"vyk_pay_btnSelectedBg", 100, 40, paySelected},
        {"vyk_pay_titleIcon", 20, 20, payTitleIcon},
    };
    return all;
}

// Writes the pictures in table order and stops at the first failure, leaving the files already
// written in place. The reason is set only when false is returned. The folder must exist, since
// cairo does not create it.
bool SdkArtwork::writeAll(const std::string& folder, std::string& reason) {
    for (const Piece& piece : pieces()) {
        for (int scale : {1, 2}) {
            // Rounds up to whole pixels, so a fractional size would still fit. The banner of 375 x
            // 120 becomes 750 x 240 at scale 2.
            const int w = int(std::ceil(piece.width * scale));
            const int h = int(std::ceil(piece.height * scale));
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* cr = cairo_create(surface);
            // Lets the drawing function get the same size in points at both scales; without it the
            // double-size file would show the picture in its top left quarter.
            cairo_scale(cr, scale, scale);
            piece.draw(cr, piece.width, piece.height);
            // The context has its own reference to the surface, so the surface lives on until it
            // is released below.
            cairo_destroy(cr);
            const std::string path = folder + "/" + piece.name + (scale == 2 ? "@2x.png" : ".png");
            // A surface that could not be created also reports its error here, so its creation
            // needs no check of its own.
            const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
            // Released before the status is looked at, so the early return leaks nothing.
            cairo_surface_destroy(surface);
            if (status != CAIRO_STATUS_SUCCESS) {
                reason = path + ": " + cairo_status_to_string(status);
                return false;
            }
        }
    }
    return true;
}
