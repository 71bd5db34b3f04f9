// artgen: draws every sprite the game uses and packs them into atlases.
//
//   artgen <output-dir>
//   artgen --desktop-icons <icon-dir> <name>
//
// The second form writes the app icon for the desktop's menu into a hicolor
// theme folder: <icon-dir>/48x48/apps/<name>.png (also 128 and 256) and
// <icon-dir>/scalable/apps/<name>.svg.
//
// writes <output-dir>/sprites/<set>.png and <set>.json for the sets
// "cardfront", "cardback", "ui" and "icons".  The JSON looks like
//
//   {"ppu": 2, "sprites": [{"name": "SA", "x": 0, "y": 0, "w": 200, "h": 280,
//                           "border": [l, b, r, t]}, ...]}
//
// x/y/w/h are atlas pixels with y measured from the top of the png, border is
// the 9-slice inset in pixels ([0,0,0,0] = draw stretched, never sliced) and
// ppu is how many atlas pixels make one world unit for the whole set.
//
// A set drawn at ppu 2 also comes smaller, for screens that show it at a
// fraction of its pixels (a desktop window, a phone that draws a card 140 px
// wide): <set>@75.png and <set>@50.png hold the same atlas at 3/4 and 1/2 of
// its size, every sprite at its rectangle times that scale, and the JSON lists
// them:
//
//   "densities": [{"file": "ui@75.png", "scale": 0.75, "width": 1518, "height": 561}, ...]
//
// The full atlas's sides are multiples of 4, so each smaller one is exact.
//
// Every sprite sits in its own cell with a 2 px margin that repeats the
// sprite's outermost pixels, so bilinear sampling never pulls in a neighbour.
//
// Everything is vector-drawn with cairo; the only outside input is the
// DejaVu Sans font (suit symbols and lettering).

#include <cairo-svg.h>
#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------- colours

struct Rgb {
  double r, g, b;
};

constexpr Rgb hex(uint32_t v) {
  return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

void color(cairo_t* cr, Rgb c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr Rgb kWhite = hex(0xffffff);
constexpr Rgb kInkRed = hex(0xd0202e);
constexpr Rgb kInkBlack = hex(0x1b1c22);
constexpr Rgb kCardEdge = hex(0x9a9ea6);
constexpr Rgb kAccent = {33 / 255.0, 151 / 255.0, 129 / 255.0};
constexpr Rgb kGold = hex(0xf2c94c);
constexpr Rgb kGoldDark = hex(0x9a6a12);
constexpr Rgb kOutline = hex(0x2a2a30);
constexpr Rgb kFeltDark = hex(0x12482b);
constexpr Rgb kFelt = hex(0x1d6a3e);
constexpr Rgb kFeltLight = hex(0x2b8550);

// Easy back / badge colours and hard back / badge colours.
constexpr Rgb kEasyA = hex(0x18a08a);
constexpr Rgb kEasyB = hex(0x0c6b5e);
constexpr Rgb kHardA = hex(0x9c1f35);
constexpr Rgb kHardB = hex(0x5e0c1c);

// ---------------------------------------------------------------- shapes

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void vgradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double a = 1.0) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, a);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

// ---------------------------------------------------------------- text

void font(cairo_t* cr, bool bold, double size) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Height of a capital letter for the current font, in user units.
double cap_height(cairo_t* cr) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, "H", &e);
  return e.height;
}

// Adds the outline of `s` with its ink centred on cx and its baseline on
// `baseline`.  Text wider than maxw is squeezed horizontally to fit.
void text_path(cairo_t* cr, const char* s, double cx, double baseline, double maxw = 0, double tracking = 0) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, s, &e);
  const size_t n = std::strlen(s);
  const double width = e.width + tracking * double(n > 0 ? n - 1 : 0);
  const double sx = (maxw > 0 && width > maxw) ? maxw / width : 1.0;
  cairo_save(cr);
  cairo_translate(cr, cx, baseline);
  cairo_scale(cr, sx, 1.0);
  if (tracking == 0) {
    cairo_move_to(cr, -(e.x_bearing + e.width / 2), 0);
    cairo_text_path(cr, s);
  } else {
    // Letter by letter so the spacing can be opened up or tightened.
    double x = -(e.x_bearing + width / 2);
    const char* p = s;
    while (*p) {
      const char* q = p + 1;
      while (*q && (static_cast<unsigned char>(*q) & 0xc0) == 0x80) ++q;
      std::string ch(p, q);
      cairo_text_extents_t ce;
      cairo_text_extents(cr, ch.c_str(), &ce);
      cairo_move_to(cr, x, 0);
      cairo_text_path(cr, ch.c_str());
      x += ce.x_advance + tracking;
      p = q;
    }
  }
  cairo_restore(cr);
}

// ---------------------------------------------------------------- suits

enum class Suit { Spades, Diamonds, Clubs, Hearts };

bool is_red(Suit s) { return s == Suit::Diamonds || s == Suit::Hearts; }
Rgb ink(Suit s) { return is_red(s) ? kInkRed : kInkBlack; }

const char* glyph(Suit s) {
  switch (s) {
    case Suit::Spades:
      return "\u2660";
    case Suit::Hearts:
      return "\u2665";
    case Suit::Diamonds:
      return "\u2666";
    case Suit::Clubs:
      return "\u2663";
  }
  return "?";
}

// The symbols differ in bulk: a diamond of the same height as a spade looks
// lighter, so it is drawn slightly taller.
double suit_scale(Suit s) {
  switch (s) {
    case Suit::Diamonds:
      return 1.06;
    case Suit::Hearts:
      return 0.96;
    default:
      return 1.0;
  }
}

// Adds a suit symbol of ink height ~h centred on (cx, cy); flipped symbols
// are turned upside down like the lower half of a real card.
void suit_path(cairo_t* cr, Suit s, double cx, double cy, double h, bool flipped = false) {
  cairo_save(cr);
  font(cr, false, 100);
  cairo_text_extents_t e;
  cairo_text_extents(cr, glyph(s), &e);
  const double k = h * suit_scale(s) / e.height;
  cairo_translate(cr, cx, cy);
  if (flipped) cairo_rotate(cr, kPi);
  cairo_scale(cr, k, k);
  cairo_move_to(cr, -(e.x_bearing + e.width / 2), -(e.y_bearing + e.height / 2));
  cairo_text_path(cr, glyph(s));
  cairo_restore(cr);
}

void fill_suit(cairo_t* cr, Suit s, double cx, double cy, double h, bool flipped = false) {
  suit_path(cr, s, cx, cy, h, flipped);
  color(cr, ink(s));
  cairo_fill(cr);
}

// ---------------------------------------------------------------- cards

constexpr int kCardW = 200;
constexpr int kCardH = 280;
constexpr double kCardRadius = 16;

const char* const kRanks[13] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

// White card with a thin grey edge, filling (x, y, w, h).
void card_blank(cairo_t* cr, double x, double y, double w, double h, double radius, double edge) {
  rounded_rect(cr, x + edge / 2, y + edge / 2, w - edge, h - edge, radius);
  vgradient(cr, y, y + h, kWhite, hex(0xf4f3ee));
  cairo_fill_preserve(cr);
  color(cr, kCardEdge);
  cairo_set_line_width(cr, edge);
  cairo_stroke(cr);
}

// Rank over suit in the top-left corner; the caller rotates for the other one. The large
// index is for cards drawn small (a phone): its rank stands a fifth taller and its suit
// tucks in under it, so the whole index still ends within the line's closest step.
void corner_index(cairo_t* cr, int rank, Suit s, bool large = false) {
  const double cx = large ? 27 : 25;
  const double cap = large ? 44 : 36, top = large ? 8 : 10;
  font(cr, true, 10);
  const double em = cap / cap_height(cr) * 10;
  font(cr, true, em);
  if (rank == 9) {
    // "10" is squeezed together so it stays as tall as the other ranks.
    text_path(cr, "10", cx + 1, top + cap, large ? 50 : 44, large ? -6 : -4);
  } else {
    text_path(cr, kRanks[rank], cx, top + cap, large ? 48 : 40);
  }
  color(cr, ink(s));
  cairo_fill(cr);
  if (large) fill_suit(cr, s, cx, top + cap + 19, 24);
  else fill_suit(cr, s, cx, 65, 26);
}

struct Pip {
  double x, f;  // column x and fraction down the pip area
};

std::vector<Pip> pip_layout(int rank) {
  constexpr double L = 67, C = 100, R = 133;
  const int n = rank + 1;
  std::vector<Pip> p;
  auto both = [&](std::initializer_list<double> fs) {
    for (double f : fs) {
      p.push_back({L, f});
      p.push_back({R, f});
    }
  };
  switch (n) {
    case 2:
      p = {{C, 0}, {C, 1}};
      break;
    case 3:
      p = {{C, 0}, {C, 0.5}, {C, 1}};
      break;
    case 4:
      both({0, 1});
      break;
    case 5:
      both({0, 1});
      p.push_back({C, 0.5});
      break;
    case 6:
      both({0, 0.5, 1});
      break;
    case 7:
      both({0, 0.5, 1});
      p.push_back({C, 0.25});
      break;
    case 8:
      both({0, 0.5, 1});
      p.push_back({C, 0.25});
      p.push_back({C, 0.75});
      break;
    case 9:
      both({0, 1 / 3.0, 2 / 3.0, 1});
      p.push_back({C, 0.5});
      break;
    case 10:
      both({0, 1 / 3.0, 2 / 3.0, 1});
      p.push_back({C, 1 / 6.0});
      p.push_back({C, 5 / 6.0});
      break;
    default:
      break;
  }
  return p;
}

// Crown / tiara / plumed cap drawn above the court letter, centred on cx with
// its base on `base`, about 56 px wide.
void court_emblem(cairo_t* cr, int rank, double cx, double base) {
  cairo_save(cr);
  cairo_translate(cr, cx, base);
  cairo_new_path(cr);
  if (rank == 12) {  // king: three-pointed crown with jewels
    cairo_move_to(cr, -27, 0);
    cairo_line_to(cr, -30, -30);
    cairo_line_to(cr, -15, -14);
    cairo_line_to(cr, 0, -36);
    cairo_line_to(cr, 15, -14);
    cairo_line_to(cr, 30, -30);
    cairo_line_to(cr, 27, 0);
    cairo_close_path(cr);
    for (double x : {-30.0, 0.0, 30.0}) {
      const double y = x == 0 ? -36 : -30;
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y - 3, 5, 0, 2 * kPi);
    }
    rounded_rect(cr, -29, -2, 58, 9, 2);
  } else if (rank == 11) {  // queen: rounded tiara
    cairo_move_to(cr, -26, 0);
    cairo_curve_to(cr, -28, -14, -22, -22, -18, -24);
    cairo_curve_to(cr, -14, -14, -10, -12, -8, -12);
    cairo_curve_to(cr, -6, -22, -3, -28, 0, -32);
    cairo_curve_to(cr, 3, -28, 6, -22, 8, -12);
    cairo_curve_to(cr, 10, -12, 14, -14, 18, -24);
    cairo_curve_to(cr, 22, -22, 28, -14, 26, 0);
    cairo_close_path(cr);
    for (double x : {-18.0, 0.0, 18.0}) {
      const double y = x == 0 ? -32 : -24;
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y - 4, 4.5, 0, 2 * kPi);
    }
    rounded_rect(cr, -27, -2, 54, 8, 4);
  } else {  // jack: a tilted beret with a feather
    // feather first so the beret's outline sits over its quill
    cairo_move_to(cr, 6, -18);
    cairo_curve_to(cr, 10, -34, 20, -43, 32, -47);
    cairo_curve_to(cr, 29, -36, 24, -25, 16, -14);
    cairo_close_path(cr);
    cairo_save(cr);
    cairo_translate(cr, -2, -14);
    cairo_rotate(cr, -0.14);
    cairo_scale(cr, 30, 12);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    rounded_rect(cr, -22, -7, 44, 10, 5);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 10, -10, 4.5, 0, 2 * kPi);
  }
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  color(cr, kOutline);
  cairo_set_line_width(cr, 4);
  cairo_stroke_preserve(cr);
  vgradient(cr, -40, 6, hex(0xffe9a0), kGold);
  cairo_fill(cr);
  cairo_restore(cr);
}

struct CourtLook {
  Rgb top, bottom;
};

CourtLook court_look(int rank) {
  switch (rank) {
    case 10:
      return {hex(0x3f74c4), hex(0x1f4386)};  // jack: royal blue
    case 11:
      return {hex(0xb8489e), hex(0x6c1f68)};  // queen: magenta
    default:
      return {hex(0xe0a234), hex(0xa5661a)};  // king: amber
  }
}

void court_panel(cairo_t* cr, int rank, Suit s) {
  constexpr double x = 52, y = 16, w = 96, h = 248, r = 10;
  const CourtLook look = court_look(rank);

  // Panel body with a fine diagonal weave.
  rounded_rect(cr, x, y, w, h, r);
  vgradient(cr, y, y + h, look.top, look.bottom);
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip(cr);
  cairo_set_line_width(cr, 1.5);
  color(cr, kWhite, 0.10);
  for (double d = -h; d < w + h; d += 10) {
    cairo_move_to(cr, x + d, y);
    cairo_line_to(cr, x + d + h, y + h);
    cairo_move_to(cr, x + d, y + h);
    cairo_line_to(cr, x + d + h, y);
  }
  cairo_stroke(cr);
  cairo_restore(cr);

  // Gold double frame.
  rounded_rect(cr, x + 1, y + 1, w - 2, h - 2, r - 1);
  color(cr, kGoldDark);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  rounded_rect(cr, x + 5, y + 5, w - 10, h - 10, r - 4);
  color(cr, kGold);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);

  const double cx = x + w / 2;
  court_emblem(cr, rank, cx, 70);

  // Big letter: white with a dark rim.
  font(cr, true, 10);
  const double em = 72.0 / cap_height(cr) * 10;
  font(cr, true, em);
  text_path(cr, kRanks[rank], cx, 82 + 72, 80);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  color(cr, kOutline);
  cairo_set_line_width(cr, 6);
  cairo_stroke_preserve(cr);
  color(cr, kWhite);
  cairo_fill(cr);

  // Suit medallion.
  const double my = 206;
  cairo_arc(cr, cx, my, 31, 0, 2 * kPi);
  color(cr, kGoldDark);
  cairo_fill(cr);
  cairo_arc(cr, cx, my, 28, 0, 2 * kPi);
  vgradient(cr, my - 28, my + 28, kWhite, hex(0xefeae0));
  cairo_fill(cr);
  fill_suit(cr, s, cx, my, 34);
}

void draw_card_face(cairo_t* cr, Suit s, int rank, bool largeIndex = false) {
  card_blank(cr, 0, 0, kCardW, kCardH, kCardRadius, 2);

  for (int corner = 0; corner < 2; ++corner) {
    cairo_save(cr);
    if (corner == 1) {
      cairo_translate(cr, kCardW, kCardH);
      cairo_rotate(cr, kPi);
    }
    corner_index(cr, rank, s, largeIndex);
    cairo_restore(cr);
  }

  if (rank == 0) {
    // Ace: one big pip; the ace of spades gets a larger, ringed one.
    if (s == Suit::Spades) {
      cairo_arc(cr, kCardW / 2.0, kCardH / 2.0, 62, 0, 2 * kPi);
      color(cr, kInkBlack, 0.08);
      cairo_fill(cr);
      cairo_arc(cr, kCardW / 2.0, kCardH / 2.0, 62, 0, 2 * kPi);
      color(cr, kInkBlack, 0.6);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      fill_suit(cr, s, kCardW / 2.0, kCardH / 2.0, 92);
    } else {
      fill_suit(cr, s, kCardW / 2.0, kCardH / 2.0, 84);
    }
  } else if (rank < 10) {
    constexpr double y0 = 56, y1 = 224;
    const double size = rank >= 8 ? 34 : 38;
    for (const Pip& p : pip_layout(rank)) {
      const double y = y0 + p.f * (y1 - y0);
      fill_suit(cr, s, p.x, y, size, p.f > 0.5);
    }
  } else {
    court_panel(cr, rank, s);
  }
}

// Back of a card, filling (x, y, w, h): white rim and a patterned panel.
void draw_card_back(cairo_t* cr, bool hard, double x, double y, double w, double h, double radius,
                    double edge, double rim) {
  card_blank(cr, x, y, w, h, radius, edge);
  const double ix = x + rim, iy = y + rim, iw = w - 2 * rim, ih = h - 2 * rim;
  const double ir = std::max(2.0, radius - rim * 0.6);
  cairo_save(cr);
  rounded_rect(cr, ix, iy, iw, ih, ir);
  cairo_clip(cr);
  const double u = w / kCardW;  // pattern scale relative to a full-size card
  if (!hard) {
    vgradient(cr, iy, iy + ih, kEasyA, kEasyB);
    cairo_paint(cr);
    // Light lattice of crossing diagonals with a dot on every crossing.
    const double step = 18 * u;
    cairo_set_line_width(cr, std::max(0.8, 2.2 * u));
    color(cr, kWhite, 0.30);
    for (double d = -ih; d < iw + ih; d += step) {
      cairo_move_to(cr, ix + d, iy);
      cairo_line_to(cr, ix + d + ih, iy + ih);
      cairo_move_to(cr, ix + d, iy + ih);
      cairo_line_to(cr, ix + d + ih, iy);
    }
    cairo_stroke(cr);
    color(cr, kWhite, 0.45);
    for (double gy = 0; gy <= ih + step; gy += step / 2) {
      const int row = int(std::lround(gy / (step / 2)));
      for (double gx = (row % 2) * step / 2; gx <= iw + step; gx += step) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, ix + gx, iy + gy, std::max(0.7, 2.2 * u), 0, 2 * kPi);
      }
    }
    cairo_fill(cr);
    // Inner frame and a soft central medallion.
    rounded_rect(cr, ix + 8 * u, iy + 8 * u, iw - 16 * u, ih - 16 * u, ir * 0.6);
    color(cr, kWhite, 0.75);
    cairo_set_line_width(cr, std::max(0.8, 2.5 * u));
    cairo_stroke(cr);
    const double cx = x + w / 2, cy = y + h / 2;
    cairo_arc(cr, cx, cy, 34 * u, 0, 2 * kPi);
    color(cr, kEasyB);
    cairo_fill_preserve(cr);
    color(cr, kWhite, 0.8);
    cairo_set_line_width(cr, std::max(0.8, 2.5 * u));
    cairo_stroke(cr);
    // four-petal flower in the medallion
    for (int i = 0; i < 4; ++i) {
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_rotate(cr, i * kPi / 2 + kPi / 4);
      cairo_scale(cr, u, u);
      cairo_move_to(cr, 0, 0);
      cairo_curve_to(cr, 10, -8, 12, -20, 0, -26);
      cairo_curve_to(cr, -12, -20, -10, -8, 0, 0);
      cairo_restore(cr);
    }
    color(cr, kWhite, 0.85);
    cairo_fill(cr);
  } else {
    vgradient(cr, iy, iy + ih, kHardA, kHardB);
    cairo_paint(cr);
    // Harlequin diamonds, alternately dark, with thin gold seams.
    const double dw = 30 * u, dh = 40 * u;
    const double cx = x + w / 2, cy = y + h / 2;
    const int nx = int(iw / dw) + 3, ny = int(ih / dh) + 3;
    for (int j = -ny; j <= ny; ++j) {
      for (int i = -nx; i <= nx; ++i) {
        const double px = cx + i * dw / 2;
        const double py = cy + j * dh / 2;
        if (((i + j) % 2 + 2) % 2 != 0) continue;
        const bool dark = ((i - j) / 2 % 2 + 2) % 2 != 0;
        cairo_move_to(cr, px, py - dh / 2);
        cairo_line_to(cr, px + dw / 2, py);
        cairo_line_to(cr, px, py + dh / 2);
        cairo_line_to(cr, px - dw / 2, py);
        cairo_close_path(cr);
        color(cr, dark ? hex(0x4a0814) : hex(0xb02a42), dark ? 0.55 : 0.45);
        cairo_fill_preserve(cr);
        color(cr, kGold, 0.55);
        cairo_set_line_width(cr, std::max(0.6, 1.4 * u));
        cairo_stroke(cr);
      }
    }
    // Gold double frame and a central diamond badge.
    rounded_rect(cr, ix + 7 * u, iy + 7 * u, iw - 14 * u, ih - 14 * u, ir * 0.5);
    color(cr, kGold, 0.9);
    cairo_set_line_width(cr, std::max(0.8, 3 * u));
    cairo_stroke(cr);
    rounded_rect(cr, ix + 13 * u, iy + 13 * u, iw - 26 * u, ih - 26 * u, ir * 0.3);
    color(cr, kGold, 0.6);
    cairo_set_line_width(cr, std::max(0.6, 1.2 * u));
    cairo_stroke(cr);
    const double bw = 44 * u, bh = 60 * u;
    cairo_move_to(cr, cx, cy - bh);
    cairo_line_to(cr, cx + bw, cy);
    cairo_line_to(cr, cx, cy + bh);
    cairo_line_to(cr, cx - bw, cy);
    cairo_close_path(cr);
    color(cr, kHardB);
    cairo_fill_preserve(cr);
    color(cr, kGold);
    cairo_set_line_width(cr, std::max(0.8, 3 * u));
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy - bh * 0.55);
    cairo_line_to(cr, cx + bw * 0.55, cy);
    cairo_line_to(cr, cx, cy + bh * 0.55);
    cairo_line_to(cr, cx - bw * 0.55, cy);
    cairo_close_path(cr);
    color(cr, kGold, 0.9);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  // crisp edge between rim and panel
  rounded_rect(cr, ix, iy, iw, ih, ir);
  color(cr, kInkBlack, 0.25);
  cairo_set_line_width(cr, std::max(0.5, 1.0 * w / kCardW));
  cairo_stroke(cr);
}

// A tiny card for the table previews and the app icon: just a big index.
void mini_face(cairo_t* cr, double x, double y, double w, double h, int rank, Suit s) {
  card_blank(cr, x, y, w, h, w * 0.1, std::max(1.0, w / 40));
  font(cr, true, 10);
  const double em = (h * 0.24) / cap_height(cr) * 10;
  font(cr, true, em);
  text_path(cr, kRanks[rank], x + w * 0.26, y + h * 0.07 + h * 0.24, w * 0.4, rank == 9 ? -em * 0.12 : 0);
  color(cr, ink(s));
  cairo_fill(cr);
  fill_suit(cr, s, x + w * 0.26, y + h * 0.45, h * 0.16);
  fill_suit(cr, s, x + w * 0.62, y + h * 0.68, h * 0.34);
}

void mini_back(cairo_t* cr, double x, double y, double w, double h, bool hard) {
  draw_card_back(cr, hard, x, y, w, h, w * 0.1, std::max(1.0, w / 40), w * 0.07);
}

// ---------------------------------------------------------------- felt

uint32_t hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

double lattice(int x, int y, int period, uint32_t seed) {
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  return hash32(uint32_t(x) * 73856093U ^ uint32_t(y) * 19349663U ^ seed) / 4294967295.0;
}

// Smooth value noise that wraps every `period` cells.
double value_noise(double x, double y, int period, uint32_t seed) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  double fx = x - x0, fy = y - y0;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  const double a = lattice(x0, y0, period, seed), b = lattice(x0 + 1, y0, period, seed);
  const double c = lattice(x0, y0 + 1, period, seed), d = lattice(x0 + 1, y0 + 1, period, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fills an opaque surface with felt that tiles seamlessly every `size` px.
void paint_felt_pixels(cairo_surface_t* surf, int size, Rgb base) {
  cairo_surface_flush(surf);
  unsigned char* data = cairo_image_surface_get_data(surf);
  const int stride = cairo_image_surface_get_stride(surf);
  const int w = cairo_image_surface_get_width(surf), h = cairo_image_surface_get_height(surf);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double u = double(x % size) / size, v = double(y % size) / size;
      double n = 0.55 * value_noise(u * 4, v * 4, 4, 11) + 0.30 * value_noise(u * 8, v * 8, 8, 23) +
                 0.15 * value_noise(u * 32, v * 32, 32, 37);
      const double grain = lattice(x % size, y % size, size, 91) - 0.5;
      const double k = 0.92 + 0.14 * n + 0.05 * grain;
      auto ch = [&](double c) { return static_cast<unsigned char>(std::clamp(c * k * 255.0, 0.0, 255.0)); };
      uint32_t px =
          0xff000000u | (uint32_t(ch(base.r)) << 16) | (uint32_t(ch(base.g)) << 8) | uint32_t(ch(base.b));
      std::memcpy(data + y * stride + x * 4, &px, 4);
    }
  }
  cairo_surface_mark_dirty(surf);
}

// ---------------------------------------------------------------- sprites & atlas

struct Sprite {
  std::string name;
  int w = 0, h = 0;
  std::array<int, 4> border{0, 0, 0, 0};  // left, bottom, right, top
  cairo_surface_t* surface = nullptr;
};

struct SpriteSet {
  std::string name;
  double ppu = 1;
  std::vector<Sprite> sprites;
};

using Painter = std::function<void(cairo_t*, int, int)>;

Sprite make_sprite(const std::string& name, int w, int h, const Painter& paint,
                   std::array<int, 4> border = {0, 0, 0, 0}) {
  Sprite s;
  s.name = name;
  s.w = w;
  s.h = h;
  s.border = border;
  s.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s.surface);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  paint(cr, w, h);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "artgen: cairo error drawing %s: %s\n", name.c_str(),
                 cairo_status_to_string(cairo_status(cr)));
    std::exit(1);
  }
  cairo_destroy(cr);
  cairo_surface_flush(s.surface);
  return s;
}

constexpr int kMargin = 2;       // extruded pixels around each sprite
constexpr int kMaxAtlas = 2048;  // atlas side limit

struct Placement {
  int x, y;
};

// Shelf packing: tallest sprites first, rows no wider than kMaxAtlas.
std::vector<Placement> pack(const std::vector<Sprite>& sprites, int& atlas_w, int& atlas_h) {
  std::vector<size_t> order(sprites.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return sprites[a].h > sprites[b].h; });
  std::vector<Placement> at(sprites.size());
  int x = 0, y = 0, row_h = 0;
  atlas_w = 0;
  for (size_t i : order) {
    const int cw = sprites[i].w + 2 * kMargin, ch = sprites[i].h + 2 * kMargin;
    if (x > 0 && x + cw > kMaxAtlas) {
      x = 0;
      y += row_h;
      row_h = 0;
    }
    at[i] = {x + kMargin, y + kMargin};
    x += cw;
    row_h = std::max(row_h, ch);
    atlas_w = std::max(atlas_w, x);
  }
  atlas_h = y + row_h;
  // Sides in multiples of 4: the smaller densities then scale every rectangle exactly.
  atlas_w = (atlas_w + 3) / 4 * 4;
  atlas_h = (atlas_h + 3) / 4 * 4;
  return at;
}

void blit_extruded(cairo_surface_t* atlas, const Sprite& s, Placement p) {
  unsigned char* dst = cairo_image_surface_get_data(atlas);
  const int dstride = cairo_image_surface_get_stride(atlas);
  const unsigned char* src = cairo_image_surface_get_data(s.surface);
  const int sstride = cairo_image_surface_get_stride(s.surface);
  for (int y = -kMargin; y < s.h + kMargin; ++y) {
    const int sy = std::clamp(y, 0, s.h - 1);
    for (int x = -kMargin; x < s.w + kMargin; ++x) {
      const int sx = std::clamp(x, 0, s.w - 1);
      std::memcpy(dst + (p.y + y) * dstride + (p.x + x) * 4, src + sy * sstride + sx * 4, 4);
    }
  }
}

struct Density {
  std::string file;
  double scale;
  int width, height;
};

// Cairo's PNG (its own unpremultiplied colours) written again with no row filter: the file is
// as small or smaller for this flat art, and the game decodes it about three times as fast
// as with the filters cairo picks (no Paeth to undo on every row).
void write_png(cairo_surface_t* surface, const fs::path& png) {
  std::string encoded;
  auto append = [](void* into, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(into)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<unsigned char> rgba;
  bool ok = cairo_surface_write_to_png_stream(surface, append, &encoded) == CAIRO_STATUS_SUCCESS &&
            png_image_begin_read_from_memory(&image, encoded.data(), encoded.size());
  if (ok) {
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
  }
  FILE* file = ok ? std::fopen(png.string().c_str(), "wb") : nullptr;
  png_structp writer =
      file ? png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr) : nullptr;
  png_infop info = writer ? png_create_info_struct(writer) : nullptr;
  ok = info != nullptr;
  if (ok && setjmp(png_jmpbuf(writer))) ok = false;
  if (ok) {
    png_init_io(writer, file);
    png_set_IHDR(writer, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(writer, 9);
    png_write_info(writer, info);
    for (png_uint_32 y = 0; y < image.height; ++y)
      png_write_row(writer, rgba.data() + std::size_t(y) * image.width * 4);
    png_write_end(writer, info);
  }
  if (writer) png_destroy_write_struct(&writer, info ? &info : nullptr);
  if (file && std::fclose(file) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "artgen: cannot write %s\n", png.string().c_str());
    std::exit(1);
  }
}

// The whole atlas filtered down (each output pixel averages the pixels it covers). The 2 px
// margins repeat each sprite's edge, so no sprite takes colour from a neighbour.
cairo_surface_t* scaled_atlas(cairo_surface_t* atlas, const Density& d) {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, d.width, d.height);
  cairo_t* cr = cairo_create(out);
  cairo_scale(cr, d.scale, d.scale);
  cairo_set_source_surface(cr, atlas, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out);
  return out;
}

void write_set(const SpriteSet& set, const fs::path& dir) {
  int aw = 0, ah = 0;
  const std::vector<Placement> at = pack(set.sprites, aw, ah);
  if (aw > kMaxAtlas || ah > kMaxAtlas) {
    std::fprintf(stderr, "artgen: atlas %s is %dx%d, too large\n", set.name.c_str(), aw, ah);
    std::exit(1);
  }
  cairo_surface_t* atlas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, aw, ah);
  cairo_surface_flush(atlas);
  std::memset(cairo_image_surface_get_data(atlas), 0,
              size_t(cairo_image_surface_get_stride(atlas)) * size_t(ah));
  for (size_t i = 0; i < set.sprites.size(); ++i) blit_extruded(atlas, set.sprites[i], at[i]);
  cairo_surface_mark_dirty(atlas);

  write_png(atlas, dir / (set.name + ".png"));
  std::vector<Density> densities;
  if (set.ppu >= 2) {
    for (const auto& [suffix, scale] : {std::pair{"@75", 0.75}, std::pair{"@50", 0.5}}) {
      const Density d{set.name + suffix + ".png", scale, int(aw * scale), int(ah * scale)};
      cairo_surface_t* smaller = scaled_atlas(atlas, d);
      write_png(smaller, dir / d.file);
      cairo_surface_destroy(smaller);
      densities.push_back(d);
    }
  }
  cairo_surface_destroy(atlas);

  const fs::path json = dir / (set.name + ".json");
  std::ofstream out(json);
  out << "{\"ppu\": " << set.ppu << ", \"width\": " << aw << ", \"height\": " << ah;
  if (!densities.empty()) {
    out << ", \"densities\": [";
    for (size_t i = 0; i < densities.size(); ++i) {
      const Density& d = densities[i];
      out << (i ? ", " : "") << "{\"file\": \"" << d.file << "\", \"scale\": " << d.scale
          << ", \"width\": " << d.width << ", \"height\": " << d.height << "}";
    }
    out << "]";
  }
  out << ", \"sprites\": [\n";
  for (size_t i = 0; i < set.sprites.size(); ++i) {
    const Sprite& s = set.sprites[i];
    out << "  {\"name\": \"" << s.name << "\", \"x\": " << at[i].x << ", \"y\": " << at[i].y
        << ", \"w\": " << s.w << ", \"h\": " << s.h << ", \"border\": [" << s.border[0] << ", " << s.border[1]
        << ", " << s.border[2] << ", " << s.border[3] << "]}" << (i + 1 < set.sprites.size() ? "," : "")
        << "\n";
  }
  out << "]}\n";
  if (!out) {
    std::fprintf(stderr, "artgen: cannot write %s\n", json.string().c_str());
    std::exit(1);
  }
}

void free_set(SpriteSet& set) {
  for (Sprite& s : set.sprites) cairo_surface_destroy(s.surface);
  set.sprites.clear();
}

// ---------------------------------------------------------------- sets

// The faces, with the usual corner index or the large one. The large set is for cards drawn
// small, so it is drawn at three quarters of the pixels: the page carries it for fewer
// bytes, and a phone still shows it at about its own size.
SpriteSet card_fronts_of(const char* name, bool largeIndex) {
  const double scale = largeIndex ? 0.75 : 1;
  SpriteSet set{name, 2 * scale, {}};
  const std::pair<char, Suit> suits[] = {
      {'S', Suit::Spades}, {'D', Suit::Diamonds}, {'C', Suit::Clubs}, {'H', Suit::Hearts}};
  for (auto [letter, suit] : suits) {
    for (int rank = 0; rank < 13; ++rank) {
      const Suit s = suit;
      set.sprites.push_back(make_sprite(std::string(1, letter) + kRanks[rank], int(kCardW * scale),
                                        int(kCardH * scale),
                                        [s, rank, largeIndex, scale](cairo_t* cr, int, int) {
                                          cairo_scale(cr, scale, scale);
                                          draw_card_face(cr, s, rank, largeIndex);
                                        }));
    }
  }
  return set;
}
SpriteSet card_fronts() { return card_fronts_of("cardfront", false); }
SpriteSet card_fronts_large() { return card_fronts_of("cardfront_large", true); }

SpriteSet card_backs() {
  SpriteSet set{"cardback", 2, {}};
  for (bool hard : {false, true}) {
    set.sprites.push_back(make_sprite(
        hard ? "hard" : "easy", kCardW, kCardH,
        [hard](cairo_t* cr, int w, int h) { draw_card_back(cr, hard, 0, 0, w, h, kCardRadius, 2, 12); }));
  }
  return set;
}

// --- ui pieces

void paint_button(cairo_t* cr, int w, int h, Rgb top, Rgb bottom, Rgb lip, Rgb rim) {
  constexpr double r = 26;
  // drop shadow
  rounded_rect(cr, 3, 7, w - 6, h - 9, r);
  color(cr, hex(0x000000), 0.22);
  cairo_fill(cr);
  // lip (the darker underside)
  rounded_rect(cr, 3, 5, w - 6, h - 9, r);
  color(cr, lip);
  cairo_fill(cr);
  // face
  rounded_rect(cr, 3, 2, w - 6, h - 12, r);
  vgradient(cr, 2, h - 10, top, bottom);
  cairo_fill_preserve(cr);
  color(cr, rim);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // top highlight
  rounded_rect(cr, 7, 5, w - 14, (h - 12) * 0.45, r - 4);
  color(cr, kWhite, 0.18);
  cairo_fill(cr);
}

void paint_slot(cairo_t* cr, int w, int h) {
  rounded_rect(cr, 3, 3, w - 6, h - 6, kCardRadius - 2);
  color(cr, kWhite, 0.10);
  cairo_fill_preserve(cr);
  const double dash[] = {18, 10};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_line_width(cr, 4);
  color(cr, kWhite, 0.55);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

// Clockwise circular arrow with its gap at the top, centre (cx, cy), radius
// r, stroke width lw, in the current source colour.  Drawn as one opaque
// group so a translucent colour doesn't show darker where the head overlaps.
void circular_arrow(cairo_t* cr, double cx, double cy, double r, double lw, double alpha = 1.0) {
  const double gap = 0.55;
  const double a0 = -kPi / 2 + gap * 0.5, a1 = -kPi / 2 - gap + 2 * kPi;
  cairo_push_group(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, lw);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, a0, a1);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // head: base centred on the end of the arc, tip further along the tangent
  const double ex = cx + r * std::cos(a1), ey = cy + r * std::sin(a1);
  const double tx = -std::sin(a1), ty = std::cos(a1);  // direction of travel
  const double nx = std::cos(a1), ny = std::sin(a1);   // outward normal
  const double hl = lw * 1.7, hw = lw * 1.25;
  cairo_move_to(cr, ex + tx * hl, ey + ty * hl);
  cairo_line_to(cr, ex + nx * hw - tx * lw * 0.15, ey + ny * hw - ty * lw * 0.15);
  cairo_line_to(cr, ex - nx * hw - tx * lw * 0.15, ey - ny * hw - ty * lw * 0.15);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, lw * 0.3);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
}

// A lit outline around a card's place: soft rings of glow, a solid band, a thin line on it.
struct Outline {
  Rgb glow;
  double glowAlpha;
  int rings;
  Rgb band;
  double bandWidth;
  Rgb line;
  double lineWidth;
};

void paint_outline(cairo_t* cr, int w, int h, const Outline& o) {
  for (int i = o.rings; i >= 1; --i) {
    rounded_rect(cr, 6, 6, w - 12, h - 12, kCardRadius + 6);
    color(cr, o.glow, o.glowAlpha);
    cairo_set_line_width(cr, 6 + i * 2.5);
    cairo_stroke(cr);
  }
  rounded_rect(cr, 6, 6, w - 12, h - 12, kCardRadius + 6);
  color(cr, o.band);
  cairo_set_line_width(cr, o.bandWidth);
  cairo_stroke(cr);
  rounded_rect(cr, 6, 6, w - 12, h - 12, kCardRadius + 6);
  color(cr, o.line);
  cairo_set_line_width(cr, o.lineWidth);
  cairo_stroke(cr);
}

// A selected card: gold.
void paint_frame(cairo_t* cr, int w, int h) {
  paint_outline(cr, w, h, {hex(0xffb020), 0.12, 4, hex(0xffc21a), 7, hex(0xfff2a0), 2});
}

// What a hint lights: a mint band in a white glow, never the gold of a selection nor the cyan
// of a drop target, and plain on a white card face as on the felt.
void paint_hint(cairo_t* cr, int w, int h) {
  paint_outline(cr, w, h, {hex(0xffffff), 0.15, 5, hex(0x2fd08a), 8, hex(0xe8fff4), 2});
}

void paint_hand(cairo_t* cr, int, int) {
  // Built from overlapping rounded shapes: stroking them all thick in dark,
  // then filling them all white, leaves an outline only around the union.
  auto capsule = [&](double x0, double y0, double x1, double y1, double width) {
    const double len = std::hypot(x1 - x0, y1 - y0);
    cairo_save(cr);
    cairo_translate(cr, x0, y0);
    cairo_rotate(cr, std::atan2(y1 - y0, x1 - x0));
    rounded_rect(cr, -width / 2, -width / 2, len + width, width, width / 2);
    cairo_restore(cr);
  };
  auto shapes = [&] {
    cairo_new_path(cr);
    rounded_rect(cr, 46, 8, 34, 124, 17);    // index finger
    rounded_rect(cr, 78, 80, 28, 60, 14);    // curled middle finger
    rounded_rect(cr, 104, 88, 26, 56, 13);   // ring finger
    rounded_rect(cr, 128, 98, 22, 48, 11);   // little finger
    rounded_rect(cr, 44, 106, 106, 72, 30);  // palm
    capsule(62, 150, 26, 114, 30);           // thumb, tucked up on the left
    rounded_rect(cr, 56, 170, 86, 24, 5);    // cuff
  };
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  shapes();
  color(cr, kOutline);
  cairo_set_line_width(cr, 10);
  cairo_stroke(cr);
  shapes();
  color(cr, kWhite);
  cairo_fill(cr);
  // cuff tone and creases
  rounded_rect(cr, 56, 170, 86, 24, 5);
  color(cr, hex(0xdfe6ee));
  cairo_fill(cr);
  color(cr, kOutline);
  cairo_set_line_width(cr, 4);
  cairo_move_to(cr, 58, 170);
  cairo_line_to(cr, 140, 170);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, 80, 104);
  cairo_line_to(cr, 80, 128);
  cairo_move_to(cr, 105, 110);
  cairo_line_to(cr, 105, 132);
  cairo_move_to(cr, 129, 118);
  cairo_line_to(cr, 129, 136);
  // inner edge of the thumb
  cairo_move_to(cr, 48, 124);
  cairo_curve_to(cr, 58, 136, 68, 144, 80, 148);
  cairo_stroke(cr);
  // fingernail
  rounded_rect(cr, 54, 16, 18, 22, 8);
  color(cr, kOutline, 0.35);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void paint_icon(cairo_t* cr, const std::string& which) {
  color(cr, kWhite);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (which == "icon_home") {
    cairo_move_to(cr, 48, 10);
    cairo_line_to(cr, 88, 46);
    cairo_line_to(cr, 78, 46);
    cairo_line_to(cr, 78, 86);
    cairo_line_to(cr, 18, 86);
    cairo_line_to(cr, 18, 46);
    cairo_line_to(cr, 8, 46);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // door
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    rounded_rect(cr, 39, 58, 18, 32, 4);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  } else if (which == "icon_restart") {
    circular_arrow(cr, 48, 51, 29, 11);
  } else if (which == "icon_play") {
    cairo_move_to(cr, 28, 14);
    cairo_line_to(cr, 82, 48);
    cairo_line_to(cr, 28, 82);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 12);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
  } else if (which == "icon_undo") {
    // a hooked arrow bending back to the left
    cairo_set_line_width(cr, 11);
    cairo_move_to(cr, 30, 38);
    cairo_line_to(cr, 58, 38);
    cairo_curve_to(cr, 92, 38, 92, 82, 58, 82);
    cairo_line_to(cr, 36, 82);
    cairo_stroke(cr);
    cairo_move_to(cr, 10, 38);
    cairo_line_to(cr, 36, 16);
    cairo_line_to(cr, 36, 60);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
  } else if (which == "icon_redo") {
    // the undo arrow mirrored: it bends forward to the right
    cairo_save(cr);
    cairo_translate(cr, 96, 0);
    cairo_scale(cr, -1, 1);
    paint_icon(cr, "icon_undo");
    cairo_restore(cr);
  } else if (which == "icon_hint") {
    // a light bulb
    cairo_arc(cr, 48, 38, 25, 0.75 * kPi, 2.25 * kPi);
    cairo_line_to(cr, 60, 70);
    cairo_line_to(cr, 36, 70);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    rounded_rect(cr, 35, 75, 26, 7, 3);
    cairo_fill(cr);
    rounded_rect(cr, 39, 85, 18, 6, 3);
    cairo_fill(cr);
  } else if (which == "icon_stats") {
    // three bars on a base line
    const double bars[3][2] = {{16, 52}, {40, 26}, {64, 40}};
    for (const auto& b : bars) {
      rounded_rect(cr, b[0], b[1], 17, 80 - b[1], 3);
      cairo_fill(cr);
    }
    cairo_set_line_width(cr, 6);
    cairo_move_to(cr, 10, 86);
    cairo_line_to(cr, 86, 86);
    cairo_stroke(cr);
  } else if (which == "icon_sound_on" || which == "icon_sound_off") {
    // a speaker, with waves when on and a cross when off
    cairo_move_to(cr, 12, 36);
    cairo_line_to(cr, 28, 36);
    cairo_line_to(cr, 48, 16);
    cairo_line_to(cr, 48, 80);
    cairo_line_to(cr, 28, 60);
    cairo_line_to(cr, 12, 60);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, 7);
    if (which == "icon_sound_on") {
      cairo_arc(cr, 50, 48, 18, -0.3 * kPi, 0.3 * kPi);
      cairo_stroke(cr);
      cairo_arc(cr, 50, 48, 32, -0.3 * kPi, 0.3 * kPi);
      cairo_stroke(cr);
    } else {
      cairo_move_to(cr, 60, 34);
      cairo_line_to(cr, 84, 62);
      cairo_move_to(cr, 84, 34);
      cairo_line_to(cr, 60, 62);
      cairo_stroke(cr);
    }
  } else if (which == "icon_left" || which == "icon_right") {
    cairo_save(cr);
    if (which == "icon_right") {
      cairo_translate(cr, 96, 0);
      cairo_scale(cr, -1, 1);
    }
    cairo_move_to(cr, 60, 14);
    cairo_line_to(cr, 26, 48);
    cairo_line_to(cr, 60, 82);
    cairo_restore(cr);
    cairo_set_line_width(cr, 15);
    cairo_stroke(cr);
  }
}

void paint_badge(cairo_t* cr, int w, int h, bool hard) {
  const Rgb a = hard ? kHardA : kEasyA, b = hard ? kHardB : kEasyB;
  rounded_rect(cr, 4, 10, w - 8, h - 14, 40);
  color(cr, hex(0x000000), 0.25);
  cairo_fill(cr);
  rounded_rect(cr, 4, 4, w - 8, h - 14, 40);
  vgradient(cr, 4, h - 10, a, b);
  cairo_fill_preserve(cr);
  color(cr, kWhite);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  rounded_rect(cr, 14, 14, w - 28, h - 34, 30);
  color(cr, kWhite, 0.35);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);

  // a little card back on the left, so the badge matches the deck it deals
  cairo_save(cr);
  cairo_translate(cr, 62, h / 2.0 - 5);
  cairo_rotate(cr, -0.18);
  mini_back(cr, -30, -42, 60, 84, hard);
  cairo_restore(cr);

  font(cr, true, 10);
  const double em = 62.0 / cap_height(cr) * 10;
  font(cr, true, em);
  const char* label = hard ? "HARD" : "EASY";
  text_path(cr, label, 236, h / 2.0 - 5 + 31 + 3, 230, 4);  // drop shadow
  color(cr, hex(0x000000), 0.3);
  cairo_fill(cr);
  text_path(cr, label, 236, h / 2.0 - 5 + 31, 230, 4);
  color(cr, kWhite);
  cairo_fill(cr);
}

void paint_table(cairo_t* cr, int w, int h) {
  rounded_rect(cr, 2, 2, w - 4, h - 4, 26);
  cairo_pattern_t* p = cairo_pattern_create_radial(w / 2.0, h * 0.4, 20, w / 2.0, h / 2.0, w * 0.7);
  cairo_pattern_add_color_stop_rgb(p, 0, kFeltLight.r, kFeltLight.g, kFeltLight.b);
  cairo_pattern_add_color_stop_rgb(p, 1, kFeltDark.r, kFeltDark.g, kFeltDark.b);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  color(cr, hex(0xe8d9a8));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

void mini_slot(cairo_t* cr, double x, double y, double w, double h) {
  rounded_rect(cr, x + 1, y + 1, w - 2, h - 2, w * 0.1);
  color(cr, kWhite, 0.12);
  cairo_fill_preserve(cr);
  color(cr, kWhite, 0.5);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

void paint_title_klondike(cairo_t* cr, int w, int h) {
  paint_table(cr, w, h);
  constexpr double cw = 58, ch = 81, gap = 8;
  const double x0 = (w - (7 * cw + 6 * gap)) / 2;
  auto col_x = [&](int i) { return x0 + i * (cw + gap); };
  const double top = 16;
  mini_back(cr, col_x(0), top, cw, ch, false);
  mini_face(cr, col_x(1), top, cw, ch, 6, Suit::Hearts);
  mini_face(cr, col_x(3), top, cw, ch, 0, Suit::Spades);
  mini_face(cr, col_x(4), top, cw, ch, 1, Suit::Hearts);
  mini_slot(cr, col_x(5), top, cw, ch);
  mini_slot(cr, col_x(6), top, cw, ch);
  // seven fanned columns: i hidden cards topped by face-up ones
  const int faces[7][3] = {{12, -1, -1}, {9, -1, -1}, {11, 10, -1}, {4, -1, -1},
                           {8, 7, 6},    {2, -1, -1}, {10, 9, -1}};
  const Suit face_suits[7][3] = {
      {Suit::Clubs, Suit::Clubs, Suit::Clubs},      {Suit::Diamonds, Suit::Clubs, Suit::Clubs},
      {Suit::Spades, Suit::Hearts, Suit::Clubs},    {Suit::Clubs, Suit::Clubs, Suit::Clubs},
      {Suit::Hearts, Suit::Spades, Suit::Diamonds}, {Suit::Diamonds, Suit::Clubs, Suit::Clubs},
      {Suit::Hearts, Suit::Clubs, Suit::Clubs}};
  const double ty = top + ch + 16;
  for (int i = 0; i < 7; ++i) {
    double y = ty;
    for (int k = 0; k < i; ++k) {
      mini_back(cr, col_x(i), y, cw, ch, false);
      y += 11;
    }
    for (int k = 0; k < 3 && faces[i][k] >= 0; ++k) {
      mini_face(cr, col_x(i), y, cw, ch, faces[i][k], face_suits[i][k]);
      y += 27;
    }
  }
}

void paint_title_pyramid(cairo_t* cr, int w, int h) {
  paint_table(cr, w, h);
  constexpr double cw = 54, ch = 76, gap = 4, step = 38;
  const double top = 22;
  const Suit suits[4] = {Suit::Spades, Suit::Hearts, Suit::Clubs, Suit::Diamonds};
  int n = 0;
  for (int row = 0; row < 7; ++row) {
    const double rw = (row + 1) * cw + row * gap;
    const double x0 = (w - rw) / 2;
    for (int i = 0; i <= row; ++i) {
      const int rank = (n * 5 + 3) % 13;
      mini_face(cr, x0 + i * (cw + gap), top + row * step, cw, ch, rank, suits[(n * 3 + row) % 4]);
      ++n;
    }
  }
  // stock and waste in the top corners
  mini_back(cr, 18, top, cw, ch, false);
  mini_back(cr, 20, top - 2, cw, ch, false);
  mini_face(cr, w - 18 - cw, top, cw, ch, 12, Suit::Hearts);
}

// Four free cells (one holding a card) and four foundations along the top, eight lines of
// face-up cards fanned beneath.
void paint_title_freecell(cairo_t* cr, int w, int h) {
  paint_table(cr, w, h);
  constexpr double cw = 50, ch = 70, gap = 6;
  const double x0 = (w - (8 * cw + 7 * gap)) / 2;
  auto col_x = [&](int i) { return x0 + i * (cw + gap); };
  const double top = 16;
  for (int i = 0; i < 8; ++i) mini_slot(cr, col_x(i), top, cw, ch);
  mini_face(cr, col_x(1), top, cw, ch, 9, Suit::Diamonds);
  mini_face(cr, col_x(4), top, cw, ch, 1, Suit::Spades);
  mini_face(cr, col_x(6), top, cw, ch, 0, Suit::Hearts);
  const Suit suits[4] = {Suit::Spades, Suit::Hearts, Suit::Clubs, Suit::Diamonds};
  const double ty = top + ch + 14;
  for (int i = 0; i < 8; ++i) {
    const int depth = i < 4 ? 6 : 5;
    for (int k = 0; k < depth; ++k)
      mini_face(cr, col_x(i), ty + k * 26, cw, ch, (i * 5 + k * 7 + 3) % 13, suits[(i + k * 3) % 4]);
  }
}

void paint_housead(cairo_t* cr, int w, int h) {
  rounded_rect(cr, 2, 2, w - 4, h - 4, 18);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.16, 0.20, 0.42);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.38, 0.18, 0.48);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  color(cr, kWhite, 0.8);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // three fanned mini cards on the left
  for (int i = 0; i < 3; ++i) {
    cairo_save(cr);
    cairo_translate(cr, 62, 98);
    cairo_rotate(cr, (i - 1) * 0.32);
    mini_face(cr, -20, -84, 40, 56, i == 1 ? 0 : (i == 0 ? 12 : 11),
              i == 1 ? Suit::Spades : (i == 0 ? Suit::Hearts : Suit::Diamonds));
    cairo_restore(cr);
  }
  font(cr, true, 10);
  const double em = 38.0 / cap_height(cr) * 10;
  font(cr, true, em);
  text_path(cr, "More games", 320, 50 + 19, 360, 1);
  color(cr, kWhite);
  cairo_fill(cr);
  // "play" chip on the right
  rounded_rect(cr, w - 120, 28, 96, 44, 22);
  color(cr, kAccent);
  cairo_fill(cr);
  cairo_move_to(cr, w - 80, 38);
  cairo_line_to(cr, w - 60, 50);
  cairo_line_to(cr, w - 80, 62);
  cairo_close_path(cr);
  color(cr, kWhite);
  cairo_fill(cr);
}

// The ui set uses ppu 2, the same as the cards: a "slot", "restack" or
// "frame" sprite then covers a card exactly (frame overhangs by 4 units on
// each side), and the rest of the ui is drawn at twice its on-table size so
// it stays sharp on high-density phone screens (a button is 120 x 48 units).
SpriteSet ui_set() {
  SpriteSet set{"ui", 2, {}};
  auto& v = set.sprites;
  v.push_back(make_sprite("button", 240, 96,
                          [](cairo_t* cr, int w, int h) {
                            paint_button(cr, w, h, hex(0xffffff), hex(0xe6e8ea), hex(0xb3b9bf),
                                         hex(0xc4c9ce));
                          },
                          {32, 36, 32, 30}));
  v.push_back(make_sprite("button_primary", 240, 96,
                          [](cairo_t* cr, int w, int h) {
                            paint_button(cr, w, h, mix(kAccent, kWhite, 0.18), kAccent,
                                         mix(kAccent, hex(0), 0.4), mix(kAccent, hex(0), 0.25));
                          },
                          {32, 36, 32, 30}));
  v.push_back(make_sprite("panel", 320, 320,
                          [](cairo_t* cr, int w, int h) {
                            rounded_rect(cr, 8, 14, w - 16, h - 20, 40);
                            color(cr, hex(0x000000), 0.22);
                            cairo_fill(cr);
                            rounded_rect(cr, 8, 6, w - 16, h - 20, 40);
                            vgradient(cr, 6, h - 14, hex(0xfdfcf8), hex(0xf0eee6));
                            cairo_fill_preserve(cr);
                            color(cr, hex(0xc9c4b4));
                            cairo_set_line_width(cr, 3);
                            cairo_stroke(cr);
                            rounded_rect(cr, 18, 16, w - 36, h - 40, 30);
                            color(cr, kAccent, 0.35);
                            cairo_set_line_width(cr, 2);
                            cairo_stroke(cr);
                          },
                          {56, 60, 56, 56}));
  v.push_back(make_sprite("slot", kCardW, kCardH, [](cairo_t* cr, int w, int h) { paint_slot(cr, w, h); }));
  v.push_back(make_sprite("restack", kCardW, kCardH, [](cairo_t* cr, int w, int h) {
    paint_slot(cr, w, h);
    color(cr, kWhite);
    circular_arrow(cr, w / 2.0, h / 2.0 + 4, 42, 14, 0.75);
  }));
  v.push_back(make_sprite("frame", kCardW + 16, kCardH + 16,
                          [](cairo_t* cr, int w, int h) { paint_frame(cr, w, h); }, {40, 40, 40, 40}));
  v.push_back(make_sprite("hint", kCardW + 16, kCardH + 16,
                          [](cairo_t* cr, int w, int h) { paint_hint(cr, w, h); }, {40, 40, 40, 40}));
  v.push_back(make_sprite("pager_dot", 32, 32, [](cairo_t* cr, int w, int h) {
    cairo_arc(cr, w / 2.0, h / 2.0, 14, 0, 2 * kPi);
    color(cr, kWhite);
    cairo_fill(cr);
  }));
  v.push_back(make_sprite("hand", 160, 200, paint_hand));
  // A soft shadow a lifted card casts: as large as a card with room for the blur around it.
  v.push_back(make_sprite("card_shadow", kCardW + 32, kCardH + 32, [](cairo_t* cr, int w, int h) {
    for (int i = 0; i < 8; ++i) {
      rounded_rect(cr, 2 + i * 1.75, 2 + i * 1.75, w - 4 - i * 3.5, h - 4 - i * 3.5,
                   kCardRadius + 14 - i * 1.5);
      color(cr, hex(0x000000), 0.045);
      cairo_fill(cr);
    }
  }));
  // The pile a dragged card would land on: a cool outline over a card's place, like "frame".
  v.push_back(make_sprite("drop_target", kCardW + 16, kCardH + 16,
                          [](cairo_t* cr, int w, int h) {
                            for (int i = 3; i >= 1; --i) {
                              rounded_rect(cr, 6, 6, w - 12, h - 12, kCardRadius + 6);
                              color(cr, hex(0x7fe3ff), 0.14);
                              cairo_set_line_width(cr, 6 + i * 2.5);
                              cairo_stroke(cr);
                            }
                            rounded_rect(cr, 6, 6, w - 12, h - 12, kCardRadius + 6);
                            color(cr, hex(0x9ff0ff));
                            cairo_set_line_width(cr, 6);
                            cairo_stroke(cr);
                          },
                          {40, 40, 40, 40}));
  for (const char* icon : {"icon_home", "icon_restart", "icon_play", "icon_left", "icon_right", "icon_undo",
                           "icon_redo", "icon_hint", "icon_stats", "icon_sound_on", "icon_sound_off"}) {
    const std::string name = icon;
    v.push_back(make_sprite(name, 96, 96, [name](cairo_t* cr, int, int) { paint_icon(cr, name); }));
  }
  v.push_back(make_sprite("easy", 400, 160, [](cairo_t* cr, int w, int h) { paint_badge(cr, w, h, false); }));
  v.push_back(make_sprite("hard", 400, 160, [](cairo_t* cr, int w, int h) { paint_badge(cr, w, h, true); }));
  v.push_back(make_sprite("title_klondike", 480, 360, paint_title_klondike));
  v.push_back(make_sprite("title_pyramid", 480, 360, paint_title_pyramid));
  v.push_back(make_sprite("title_freecell", 480, 360, paint_title_freecell));
  v.push_back(make_sprite("housead", 640, 100, paint_housead));
  v.push_back(make_sprite("felt", 64, 64, [](cairo_t* cr, int, int) {
    cairo_surface_t* s = cairo_get_target(cr);
    paint_felt_pixels(s, 64, kFelt);
  }));
  return set;
}

void paint_app_icon(cairo_t* cr, int size) {
  const double k = size / 512.0;
  cairo_scale(cr, k, k);
  // green rounded square with a soft vignette
  rounded_rect(cr, 0, 0, 512, 512, 96);
  cairo_pattern_t* p = cairo_pattern_create_radial(256, 200, 40, 256, 256, 380);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.20, 0.62, 0.36);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.05, 0.30, 0.17);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // fan of four cards pivoting about a point below the middle
  struct FanCard {
    double angle;
    int rank;
    Suit suit;
    bool back;
  };
  const FanCard fan[] = {{-0.48, 0, Suit::Spades, true},
                         {-0.17, 12, Suit::Hearts, false},
                         {0.17, 11, Suit::Clubs, false},
                         {0.48, 0, Suit::Spades, false}};
  for (const FanCard& c : fan) {
    cairo_save(cr);
    cairo_translate(cr, 256, 420);
    cairo_rotate(cr, c.angle);
    cairo_scale(cr, 0.92, 0.92);
    cairo_translate(cr, -kCardW / 2.0, -330);
    // shadow
    rounded_rect(cr, 5, 8, kCardW, kCardH, kCardRadius);
    color(cr, hex(0), 0.28);
    cairo_fill(cr);
    if (c.back) {
      draw_card_back(cr, false, 0, 0, kCardW, kCardH, kCardRadius, 2, 12);
    } else {
      draw_card_face(cr, c.suit, c.rank);
    }
    cairo_restore(cr);
  }
}

SpriteSet icon_set() {
  SpriteSet set{"icons", 1, {}};
  for (int size : {192, 512}) {
    set.sprites.push_back(make_sprite("icon" + std::to_string(size), size, size,
                                      [size](cairo_t* cr, int, int) { paint_app_icon(cr, size); }));
  }
  return set;
}

// The app icon at the hicolor theme's sizes, and drawn as vectors for any other size.
int write_desktop_icons(const fs::path& dir, const std::string& name) {
  for (int size : {48, 128, 256}) {
    const fs::path folder = dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    fs::create_directories(folder);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    paint_app_icon(cr, size);
    cairo_destroy(cr);
    write_png(surface, folder / (name + ".png"));
    cairo_surface_destroy(surface);
  }
  const fs::path folder = dir / "scalable" / "apps";
  fs::create_directories(folder);
  const std::string svg = (folder / (name + ".svg")).string();
  cairo_surface_t* surface = cairo_svg_surface_create(svg.c_str(), 512, 512);
  cairo_t* cr = cairo_create(surface);
  paint_app_icon(cr, 512);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) std::fprintf(stderr, "artgen: cannot write %s\n", svg.c_str());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--desktop-icons") return write_desktop_icons(argv[2], argv[3]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output-dir>\n       %s --desktop-icons <icon-dir> <name>\n", argv[0],
                 argv[0]);
    return 2;
  }
  const fs::path dir = fs::path(argv[1]) / "sprites";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "artgen: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  using Maker = SpriteSet (*)();
  for (Maker make :
       {Maker(card_fronts), Maker(card_fronts_large), Maker(card_backs), Maker(ui_set), Maker(icon_set)}) {
    SpriteSet set = make();
    write_set(set, dir);
    free_set(set);
  }
  return 0;
}
