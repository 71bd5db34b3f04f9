// asset_check <asset-dir>: sanity checks on what artgen and soundgen wrote.
//
// Looks for the faults that would actually show up in the game: a missing or
// misnamed sprite, rectangles that fall outside the atlas or overlap, wrong
// sizes, JSON offsets that don't point at the drawn card, red/black suits
// swapped, two cards drawn identically, court cards that don't stand out,
// backs that look alike, a table felt with a seam, and sound clips in the
// wrong format, clipping, or starting/ending with a pop.

#include <cairo.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// Opens each sprite atlas (a PNG plus a JSON list of named rectangles) and each WAV clip under one
// asset folder, and measures pixels and samples against fixed expectations. main runs the card, UI
// and sound checks in turn. Each sprite check starts with load, which fills an Atlas, then reads
// pixels through Atlas::at, directly or summed up by scan. Problems go through fail, which prints
// and adds to this shared counter instead of stopping, so one run can report many faults. main
// reads the counter last to choose the exit code.
int failures = 0;

// Returns normally, so a caller whose next steps depend on the thing that failed must return or
// continue by itself.
void fail(const std::string& what) {
  std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  ++failures;
}

// Position and size in atlas pixels, origin at the top left.
struct Rect {
  int x, y, w, h;
  // Entries 0 and 2 are taken from the width, 1 and 3 from the height, as the centre test in load
  // shows.
  int border[4];
};

struct Px {
  double r, g, b, a;  // straight (not premultiplied) 0..255
};

struct Atlas {
  int ppu = 0;
  // Created by load and destroyed by the check that called it, after its last at() call. Atlas has
  // no destructor, and a copied Atlas would share the same surface.
  cairo_surface_t* png = nullptr;
  // Holds only rectangles that load found to lie inside the PNG, so a lookup that succeeds can be
  // read without further atlas bounds checks.
  std::map<std::string, Rect> sprites;

  // x and y count from the sprite's own corner, not the atlas's. Nothing is range-checked here, so
  // callers must stay within the sprite's width and height.
  Px at(const Rect& s, int x, int y) const {
    const unsigned char* d = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    uint32_t v;
    // Cairo keeps a pixel as one 32-bit word in the machine's byte order, alpha in the top byte.
    // Copying the word whole keeps the shifts below right on any byte order and needs no aligned
    // pointer.
    std::memcpy(&v, d + (s.y + y) * stride + (s.x + x) * 4, 4);
    const double a = (v >> 24) & 0xff;
    // Cairo stores colours multiplied by alpha; this undoes it so thresholds can be written for
    // the real colour. A stored 100 at alpha 128 comes back as about 199. Alpha 0 has no colour to
    // recover and would divide by zero, so it gives 0.
    auto un = [&](uint32_t c) { return a > 0 ? c * 255.0 / a : 0.0; };
    return {un((v >> 16) & 0xff), un((v >> 8) & 0xff), un(v & 0xff), a};
  }
};

// Returns false only when the atlas cannot be used at all: no JSON, a parse error, an unreadable
// PNG or a bad ppu. Faults in single sprites are counted but still return true, so the caller can
// check the rest.
bool load(const std::string& dir, const std::string& set, Atlas& out) {
  const std::string base = dir + "/sprites/" + set;
  std::ifstream f(base + ".json");
  if (!f) {
    fail("missing " + base + ".json");
    return false;
  }
  json j;
  try {
    f >> j;
  } catch (const std::exception& e) {
    fail(set + ".json does not parse: " + e.what());
    return false;
  }
  out.png = cairo_image_surface_create_from_png((base + ".png").c_str());
  // Cairo hands back a surface object even when reading fails, so the status has to be asked for;
  // a null test would miss it.
  if (cairo_surface_status(out.png) != CAIRO_STATUS_SUCCESS) {
    fail("cannot read " + base + ".png");
    return false;
  }
  const int aw = cairo_image_surface_get_width(out.png);
  const int ah = cairo_image_surface_get_height(out.png);
  if (aw > 2048 || ah > 2048) fail(set + " atlas larger than 2048 px");
  if (!j.contains("ppu") || !j["ppu"].is_number_integer() || j["ppu"].get<int>() <= 0) {
    fail(set + ": bad ppu");
    return false;
  }
  out.ppu = j["ppu"];
  std::vector<std::pair<std::string, Rect>> all;
  for (const json& s : j.at("sprites")) {
    Rect r{s.at("x"), s.at("y"), s.at("w"), s.at("h"), {}};
    const json& b = s.at("border");
    if (b.size() != 4) fail(set + ": border must have 4 entries");
    // Both limits matter: a short list must not be read past its end, nor a long one written past
    // the array. Entries not given stay 0.
    for (int i = 0; i < 4 && i < int(b.size()); ++i) r.border[i] = b[i];
    const std::string name = s.at("name");
    // Only reported: the later rectangle replaces the earlier one in the map, while both stay in
    // the list for the overlap test.
    if (out.sprites.count(name)) fail(set + ": duplicate sprite " + name);
    // Such a rectangle is left out of the map because at() would read outside the image. Later
    // checks then report the sprite as missing as well.
    if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > aw || r.y + r.h > ah) {
      fail(set + ": " + name + " lies outside the atlas");
      continue;
    }
    for (int v : r.border) {
      if (v < 0) fail(set + ": " + name + " has a negative border");
    }
    // Equality fails too, since at least one centre pixel must remain: borders of 20 and 20 are
    // refused at width 40 and accepted at 41.
    if (r.border[0] + r.border[2] >= r.w || r.border[1] + r.border[3] >= r.h) {
      fail(set + ": " + name + " borders leave no centre");
    }
    out.sprites[name] = r;
    all.push_back({name, r});
  }
  for (size_t i = 0; i < all.size(); ++i) {
    for (size_t k = i + 1; k < all.size(); ++k) {
      const Rect &a = all[i].second, &b = all[k].second;
      // Strict comparisons let sprites touch. With one at x 0, width 200, and the next at x 200,
      // the test 200 < 200 is false, so they do not overlap.
      if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) {
        fail(set + ": " + all[i].first + " overlaps " + all[k].first);
      }
    }
  }
  return true;
}

// Reports only and returns nothing, so callers look the sprite up again before reading its pixels.
void expect_sprite(const Atlas& a, const std::string& set, const std::string& name, int w, int h) {
  auto it = a.sprites.find(name);
  if (it == a.sprites.end()) {
    fail(set + ": missing sprite " + name);
    return;
  }
  if (it->second.w != w || it->second.h != h) {
    fail(set + ": " + name + " is " + std::to_string(it->second.w) + "x" + std::to_string(it->second.h) +
         ", expected " + std::to_string(w) + "x" + std::to_string(h));
  }
}

// solid suit-red ink (anti-aliased blends with white or other colours do not count)
bool redish(const Px& p) { return p.a > 200 && p.r > 180 && p.g < 70 && p.b < 80; }
// Judges colour by the gap between the strongest and weakest channel, which is near zero for
// white, grey and black. Any pixel that passes redish passes here too, as its gap is above 110;
// check_cards relies on that when it subtracts one count from the other.
bool saturated(const Px& p) {
  const double mx = std::max({p.r, p.g, p.b}), mn = std::min({p.r, p.g, p.b});
  return p.a > 200 && mx - mn > 60;
}

struct Stats {
  double r = 0, g = 0, b = 0;
  int red = 0, dark = 0, sat = 0, n = 0;
  uint64_t hash = 1469598103934665603ull;
};

// x1 and y1 are exclusive, and the area must not be empty because the means divide by the pixel
// count. Transparent pixels count in the means as zeros, which pulls them down.
Stats scan(const Atlas& a, const Rect& s, int x0, int y0, int x1, int y1) {
  Stats st;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Px p = a.at(s, x, y);
      st.r += p.r;
      st.g += p.g;
      st.b += p.b;
      st.red += redish(p);
      st.dark += p.a > 200 && p.r < 70 && p.g < 70 && p.b < 70;
      st.sat += saturated(p);
      ++st.n;
      // Each channel is cut to a whole number and mixed in reading order, so the hash depends on
      // where pixels sit as well as on their values.
      for (double c : {p.r, p.g, p.b, p.a}) { st.hash = (st.hash ^ uint64_t(c)) * 1099511628211ull; }
    }
  }
  st.r /= st.n;
  st.g /= st.n;
  st.b /= st.n;
  return st;
}

void check_cards(const std::string& dir) {
  Atlas a;
  if (!load(dir, "cardfront", a)) return;
  if (a.ppu != 2) fail("cardfront: ppu should be 2 (200 px = 100 units)");
  if (a.sprites.size() != 52) fail("cardfront: expected exactly 52 sprites");
  const std::string ranks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
  std::map<uint64_t, std::string> seen;
  std::map<std::string, Stats> court;
  for (char suit : std::string("SDCH")) {
    const bool red = suit == 'D' || suit == 'H';
    for (const std::string& rank : ranks) {
      const std::string name = std::string(1, suit) + rank;
      expect_sprite(a, "cardfront", name, 200, 280);
      auto it = a.sprites.find(name);
      // The pixel checks below use coordinates fixed for a 200x280 card. expect_sprite has already
      // reported a card that is missing or of another size.
      if (it == a.sprites.end() || it->second.w != 200 || it->second.h != 280) continue;
      const Rect& s = it->second;
      // The rounded corner must be see-through and the middle solid: if
      // the JSON offsets were wrong this would land on a neighbour.
      if (a.at(s, 0, 0).a > 10 || a.at(s, 199, 279).a > 10) fail(name + ": corners not transparent");
      // Midpoints of the top and left edges, clear of the rounded corners.
      if (a.at(s, 100, 4).a < 250 || a.at(s, 4, 140).a < 250) fail(name + ": edge not opaque");
      const Stats st = scan(a, s, 0, 0, 200, 280);
      if (red && st.red < 400) fail(name + ": red suit without red ink");
      // No tolerance here: one solid red pixel fails a spade or club, court panels included.
      if (!red && st.red > 0) fail(name + ": black suit with red ink");
      if (!red && st.dark < 400) fail(name + ": black suit without dark ink");
      // top-left index: the rank is drawn in the suit colour
      const Stats idx = scan(a, s, 4, 8, 48, 50);
      if ((red ? idx.red : idx.dark) < 80) fail(name + ": no readable corner index");
      // The first index box turned by 180 degrees: x 4 to 48 becomes 200-48=152 to 196, and y 8 to
      // 50 becomes 230 to 272. Move one box and the other must follow.
      const Stats idx2 = scan(a, s, 152, 230, 196, 272);
      if ((red ? idx2.red : idx2.dark) < 80) fail(name + ": no bottom-right index");
      if (seen.count(st.hash)) fail(name + " is identical to " + seen[st.hash]);
      seen[st.hash] = name;
      // Cards whose pips all come in upside-down pairs look the same
      // turned round.  This catches a lower-half pip drawn the wrong way
      // up, an index missing from one corner, and a JSON rectangle even
      // a pixel or two away from where the card was actually drawn.
      const bool paired = rank == "2" || rank == "4" || rank == "10" ||
                          (suit == 'D' && rank != "A" && rank != "7" && rank.size() == 1 && rank[0] <= '9');
      // For diamonds this covers 2 to 6 and 8 to 10. Comparing the first character with '9' keeps
      // out J, Q and K, whose letters sort after the digits.
      if (paired) {
        int off = 0;
        for (int y = 0; y < 280; ++y) {
          for (int x = 0; x < 200; ++x) {
            const Px p = a.at(s, x, y), q = a.at(s, 199 - x, 279 - y);
            // A pixel is off when its alpha differs clearly from its partner's, or when both are
            // fairly opaque and a colour channel differs. The loop meets each pair from both ends,
            // so the limit of 200 stands for 100 differing pairs.
            off += std::fabs(p.a - q.a) > 64 ||
                   (p.a > 128 && q.a > 128 &&
                    (std::fabs(p.r - q.r) > 64 || std::fabs(p.g - q.g) > 64 || std::fabs(p.b - q.b) > 64));
          }
        }
        if (off > 200) fail(name + ": not symmetric when turned round (" + std::to_string(off) + " px)");
      }
      const bool is_court = rank == "J" || rank == "Q" || rank == "K";
      const Stats mid = scan(a, s, 52, 20, 148, 260);
      // Suit-red pixels are taken out so that large red pips don't pass for a panel. The area has
      // 96 x 240 = 23040 pixels: a court card needs at least 9216 coloured ones, and a number card
      // may have at most 1152.
      const double frac = double(mid.sat - mid.red) / mid.n;
      if (is_court && frac < 0.4) fail(name + ": court card has no coloured panel");
      if (!is_court && frac > 0.05) fail(name + ": number card looks like a court card");
      if (is_court) court[name] = mid;
    }
  }
  // J, Q and K panels must be told apart by colour alone.
  for (char suit : std::string("SDCH")) {
    const std::string s(1, suit);
    for (auto [x, y] : {std::pair{"J", "Q"}, std::pair{"Q", "K"}, std::pair{"J", "K"}}) {
      // A court card that was skipped above has already been reported, so its pairs are passed
      // over.
      if (!court.count(s + x) || !court.count(s + y)) continue;
      const Stats &p = court[s + x], &q = court[s + y];
      // Compares mean panel colours, summed over the channels. Means of (200,150,100) and
      // (180,170,120) differ by 60, which just passes.
      const double d = std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b);
      if (d < 60) fail(s + x + " and " + s + y + " panels are too alike");
    }
  }
  cairo_surface_destroy(a.png);

  Atlas b;
  if (!load(dir, "cardback", b)) return;
  if (b.ppu != 2) fail("cardback: ppu should be 2");
  expect_sprite(b, "cardback", "easy", 200, 280);
  expect_sprite(b, "cardback", "hard", 200, 280);
  if (b.sprites.size() != 2) fail("cardback: expected exactly 2 sprites");
  if (b.sprites.count("easy") && b.sprites.count("hard")) {
    // The 20 px inset keeps the rim and the transparent corners out of the means.
    const Stats e = scan(b, b.sprites["easy"], 20, 20, 180, 260);
    const Stats h = scan(b, b.sprites["hard"], 20, 20, 180, 260);
    if (!(e.g > e.r + 30)) fail("easy back is not green/teal");
    if (!(h.r > h.g + 50)) fail("hard back is not red");
    if (b.at(b.sprites["easy"], 0, 0).a > 10) fail("easy back: corner not transparent");
    // white rim
    const Px rim = b.at(b.sprites["hard"], 100, 6);
    if (rim.r < 230 || rim.g < 230 || rim.b < 230) fail("hard back: no white rim");
  }
  cairo_surface_destroy(b.png);
}

void check_ui(const std::string& dir) {
  Atlas a;
  if (!load(dir, "ui", a)) return;
  const std::pair<const char*, std::pair<int, int>> sizes[] = {{"button", {240, 96}},
                                                               {"button_primary", {240, 96}},
                                                               {"panel", {320, 320}},
                                                               {"slot", {200, 280}},
                                                               {"restack", {200, 280}},
                                                               {"frame", {216, 296}},
                                                               {"hint", {216, 296}},
                                                               {"pager_dot", {32, 32}},
                                                               {"hand", {160, 200}},
                                                               {"icon_home", {96, 96}},
                                                               {"icon_restart", {96, 96}},
                                                               {"icon_play", {96, 96}},
                                                               {"icon_left", {96, 96}},
                                                               {"icon_right", {96, 96}},
                                                               {"icon_undo", {96, 96}},
                                                               {"icon_redo", {96, 96}},
                                                               {"icon_hint", {96, 96}},
                                                               {"icon_stats", {96, 96}},
                                                               {"icon_sound_on", {96, 96}},
                                                               {"icon_sound_off", {96, 96}},
                                                               {"card_shadow", {232, 312}},
                                                               {"drop_target", {216, 296}},
                                                               {"easy", {400, 160}},
                                                               {"hard", {400, 160}},
                                                               {"title_klondike", {480, 360}},
                                                               {"title_pyramid", {480, 360}},
                                                               {"title_freecell", {480, 360}},
                                                               {"housead", {640, 100}},
                                                               {"felt", {64, 64}}};
  for (const auto& [name, wh] : sizes) expect_sprite(a, "ui", name, wh.first, wh.second);
  // Compares counts only, so a missing sprite can trip it as well. A new UI sprite needs a row in
  // the table above.
  if (a.sprites.size() != std::size(sizes)) fail("ui: unexpected extra sprites");
  for (const char* n : {"button", "button_primary", "panel"}) {
    if (!a.sprites.count(n)) continue;
    // A border of 0 on any side would leave no fixed strip there when the sprite is stretched in
    // slices.
    for (int v : a.sprites[n].border) {
      if (v <= 0) fail(std::string("ui: ") + n + " must be sliceable");
    }
  }
  // frame: bright outline, hole in the middle
  if (a.sprites.count("frame")) {
    const Rect& f = a.sprites["frame"];
    if (a.at(f, 108, 148).a != 0) fail("frame: centre not transparent");
    const Px edge = a.at(f, 108, 8);
    if (edge.a < 200 || edge.r < 200 || edge.b > 120) fail("frame: outline not bright yellow/orange");
  }
  // hint: a mint outline, hole in the middle, never the frame's yellow
  if (a.sprites.count("hint")) {
    const Rect& f = a.sprites["hint"];
    if (a.at(f, 108, 148).a != 0) fail("hint: centre not transparent");
    const Px edge = a.at(f, 108, 8);
    // Red of at most 120 keeps this apart from the frame, whose outline needs at least 200.
    if (edge.a < 200 || edge.g < 180 || edge.r > 120 || edge.b < 100) fail("hint: outline not mint");
  }
  if (a.sprites.count("pager_dot")) {
    const Rect& d = a.sprites["pager_dot"];
    const Px c = a.at(d, 16, 16);
    if (c.a < 250 || c.r < 250 || c.g < 250 || c.b < 250) fail("pager_dot: not white");
    if (a.at(d, 0, 0).a != 0) fail("pager_dot: corner not transparent");
  }
  // Icons are white so they can be tinted: no coloured pixel anywhere.
  for (const char* n :
       {"icon_home", "icon_restart", "icon_play", "icon_left", "icon_right", "icon_undo", "icon_redo",
        "icon_hint", "icon_stats", "icon_sound_on", "icon_sound_off", "pager_dot"}) {
    if (!a.sprites.count(n)) continue;
    const Rect& s = a.sprites[n];
    int lit = 0, off = 0;
    for (int y = 0; y < s.h; ++y) {
      for (int x = 0; x < s.w; ++x) {
        const Px p = a.at(s, x, y);
        if (p.a > 128) ++lit;
        // Faint edge pixels are ignored because undoing the alpha magnifies rounding: at alpha 10
        // one stored step is worth 25.5.
        if (p.a > 64 && (p.r < 235 || p.g < 235 || p.b < 235)) ++off;
      }
    }
    // At least a twentieth must be lit: 460 pixels for a 96x96 icon, 51 for the 32x32 dot.
    if (lit < s.w * s.h / 20) fail(std::string("ui: ") + n + " is (nearly) empty");
    if (off > 0) fail(std::string("ui: ") + n + " is not pure white");
  }
  if (a.sprites.count("icon_left") && a.sprites.count("icon_right")) {
    // the right arrow is the left one mirrored, not a copy
    const Rect &l = a.sprites["icon_left"], &r = a.sprites["icon_right"];
    int diff = 0;
    for (int y = 0; y < 96; ++y) {
      // Column x is compared with column 95 - x. Alpha alone is enough, since the shape is what
      // differs between white icons.
      for (int x = 0; x < 96; ++x) diff += std::fabs(a.at(l, x, y).a - a.at(r, 95 - x, y).a) > 40;
    }
    if (diff > 40) fail("icon_right is not the mirror of icon_left");
  }
  // Felt is opaque and wraps without a seam: the jump across the wrap must
  // be no larger than an ordinary neighbour-to-neighbour step.
  if (a.sprites.count("felt")) {
    const Rect& f = a.sprites["felt"];
    double wrap = 0, inner = 0;
    for (int i = 0; i < 64; ++i) {
      if (a.at(f, i, 0).a != 255 || a.at(f, 0, i).a != 255) {
        fail("felt: not opaque");
        break;
      }
      // Sums green steps across both wraps, right to left and bottom to top; inner sums as many
      // steps between the middle columns and rows, so the totals compare directly.
      wrap += std::fabs(a.at(f, 63, i).g - a.at(f, 0, i).g) + std::fabs(a.at(f, i, 63).g - a.at(f, i, 0).g);
      inner +=
          std::fabs(a.at(f, 31, i).g - a.at(f, 32, i).g) + std::fabs(a.at(f, i, 31).g - a.at(f, i, 32).g);
    }
    // The extra 64 allows half a level per step over 128 steps, so nearly flat felt doesn't fail
    // on tiny differences. With inner at 128, wrap may reach 320.
    if (wrap > 2.0 * inner + 64) fail("felt: visible seam when tiled");
    const Px p = a.at(f, 10, 10);
    if (!(p.g > p.r + 20 && p.g > p.b + 10 && p.g < 160)) fail("felt: not dark green");
  }
  for (const char* n : {"easy", "hard"}) {
    if (!a.sprites.count(n)) continue;
    const Stats st = scan(a, a.sprites[n], 0, 0, 400, 160);
    const bool hard = std::string(n) == "hard";
    if (hard ? !(st.r > st.g + 30) : !(st.g > st.r + 30)) fail(std::string("ui: ") + n + " badge colour");
  }
  cairo_surface_destroy(a.png);

  Atlas icons;
  if (!load(dir, "icons", icons)) return;
  expect_sprite(icons, "icons", "icon192", 192, 192);
  expect_sprite(icons, "icons", "icon512", 512, 512);
  if (icons.ppu != 1) fail("icons: ppu should be 1");
  cairo_surface_destroy(icons.png);
}

// --- sounds

uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
// Building the value byte by byte gives the same result whatever the host's byte order. Neither
// reader checks length; check_sound's 44-byte test comes first for that reason.
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// Expects the exact 44-byte header that soundgen's write_wav produces, with "fmt " at 12 and
// "data" at 36. A WAV with other chunks in between is refused.
void check_sound(const std::string& dir, const std::string& name, double min_s, double max_s) {
  const std::string path = dir + "/sounds/" + name + ".wav";
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector and is reported by the size test below.
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)), {});
  if (d.size() < 44 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4)) {
    fail(path + ": not a WAV file");
    return;
  }
  // The RIFF size leaves out its own 8-byte start, which equals the 36 + data bytes soundgen
  // writes.
  if (le32(&d[4]) != d.size() - 8) fail(path + ": RIFF size wrong");
  if (std::memcmp(&d[12], "fmt ", 4) || le16(&d[20]) != 1 || le16(&d[22]) != 1 || le32(&d[24]) != 44100 ||
      le16(&d[34]) != 16 || le32(&d[28]) != 88200 || le16(&d[32]) != 2) {
    fail(path + ": not 16-bit mono 44100 Hz PCM");
    return;
  }
  if (std::memcmp(&d[36], "data", 4) || le32(&d[40]) != d.size() - 44) {
    fail(path + ": data chunk wrong");
    return;
  }
  const size_t n = (d.size() - 44) / 2;
  const double secs = double(n) / 44100;
  if (secs < min_s || secs > max_s) fail(path + ": length " + std::to_string(secs) + " s");
  int peak = 0;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    // The cast brings back the sign: bytes FF FF read as 65535 and become -1. Keeping it in an int
    // lets abs handle -32768.
    const int s = int16_t(le16(&d[44 + 2 * i]));
    peak = std::max(peak, std::abs(s));
    sum += s;
  }
  // soundgen scales to a peak of 0.5, about 16384 of 32768, or roughly -6.02 dB. The floor of 1
  // keeps a silent clip from taking the logarithm of zero; it comes out near -90 dB and fails the
  // range.
  const double db = 20 * std::log10(std::max(1, peak) / 32768.0);
  if (db > -4 || db < -9) fail(path + ": peak " + std::to_string(db) + " dBFS, want about -6");
  if (std::fabs(sum / double(n)) > 300) fail(path + ": DC offset");
  // no pop: the first and last few samples must be essentially silent
  for (size_t i = 0; i < 4 && i < n; ++i) {
    // Index i walks in from the start while n - 1 - i walks in from the end, covering four samples
    // on each side.
    if (std::abs(int16_t(le16(&d[44 + 2 * i]))) > 200 ||
        std::abs(int16_t(le16(&d[44 + 2 * (n - 1 - i)]))) > 200) {
      fail(path + ": starts or ends abruptly");
      break;
    }
  }
}

}  // namespace

// Exit codes: 0 when nothing failed, 1 when a check failed, 2 for wrong usage.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <asset-dir>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  check_cards(dir);
  check_ui(dir);
  // The limits bracket soundgen's clip lengths, for instance 0.060 s for this one and 1.2 s for
  // gameClear. Changing a length there may need a new range here.
  check_sound(dir, "button", 0.04, 0.09);
  check_sound(dir, "cardMove", 0.06, 0.13);
  check_sound(dir, "cardTurn", 0.08, 0.16);
  check_sound(dir, "error", 0.18, 0.33);
  check_sound(dir, "gameClear", 0.9, 1.5);
  if (failures) {
    std::fprintf(stderr, "%d problem(s) found\n", failures);
    return 1;
  }
  std::printf("assets OK\n");
  return 0;
}
