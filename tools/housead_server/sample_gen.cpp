// Draws the sample house ads that housead_server serves for local play: three 640 × 100
// banners and the list file naming them.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The rows of kBanners fill these fields by position, so their order must match.
struct Banner {
  const char* file;
  const char* title;
  const char* tagline;
  const char* link;
  // Draw brightens each part by 1.25, so 0.80 is the highest value that still fits: it becomes
  // exactly 1.0.
  double r, g, b;  // the banner's colour
};

const Banner kBanners[] = {
    {"mahjong.png", "Mahjong Garden", "Match the tiles, free every flower",
     "https://example.com/games/mahjong", 0.16, 0.55, 0.33},
    {"spider.png", "Spider Solitaire", "Eight runs, one web, no luck needed",
     "https://example.com/games/spider", 0.18, 0.36, 0.72},
    {"freecell.png", "FreeCell Classic", "Every deal can be won. Can you?",
     "https://example.com/games/freecell", 0.80, 0.36, 0.16},
};

// Only the corner arcs are given; cairo joins the end of one to the start of the next with the
// straight sides. The new sub-path keeps a line from being drawn in from an earlier current point.
// The radius should be at most half the shorter side.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

bool Draw(const Banner& b, const std::string& path) {
  const int w = 640, h = 100;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, h);
  // Lighter at the top, darker at the bottom: a part of 0.16 runs from 0.20 down to 0.12.
  cairo_pattern_add_color_stop_rgb(bg, 0, b.r * 1.25, b.g * 1.25, b.b * 1.25);
  cairo_pattern_add_color_stop_rgb(bg, 1, b.r * 0.75, b.g * 0.75, b.b * 0.75);
  cairo_set_source(cr, bg);
  cairo_paint(cr);
  // The context holds its own reference to the pattern, so ours can go once it is set and painted.
  cairo_pattern_destroy(bg);

  // A small card fan as the icon.
  for (int i = 0; i < 3; ++i) {
    cairo_save(cr);
    cairo_translate(cr, 58, 84);
    // The angles are -0.28, 0 and 0.28 radians about the point (58, 84). The cards end 8 units
    // above that pivot, so they spread like a held hand, the last one on top.
    cairo_rotate(cr, (i - 1) * 0.28);
    RoundedRect(cr, -20, -64, 40, 56, 5);
    cairo_set_source_rgb(cr, 0.98, 0.97, 0.93);
    // Keeps the path, so the outline below is stroked along the same shape.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
  }

  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 34);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, 112, 50);
  cairo_show_text(cr, b.title);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 19);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  cairo_move_to(cr, 114, 80);
  cairo_show_text(cr, b.tagline);

  // The "PLAY" pill.
  RoundedRect(cr, 520, 30, 104, 42, 21);
  cairo_set_source_rgb(cr, 1, 0.83, 0.2);
  cairo_fill(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 20);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, "PLAY", &ext);
  cairo_set_source_rgb(cr, 0.25, 0.17, 0.02);
  // Centres the inked text on (572, 51), the middle of the pill. The bearings are the offset from
  // the pen to the ink: with a width of 60 and a bearing of 2, the pen starts at 540 and the ink
  // covers 542 to 602.
  cairo_move_to(cr, 572 - ext.width / 2 - ext.x_bearing, 51 - ext.height / 2 - ext.y_bearing);
  cairo_show_text(cr, "PLAY");

  cairo_destroy(cr);
  // Cairo keeps an error inside its objects and turns later calls into no-ops, so a surface that
  // could not be made also shows up here.
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: housead_sample DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // The folder must exist already, as opening a file does not create it.
  std::ofstream list(dir + "/link.txt");
  for (const Banner& b : kBanners) {
    if (!Draw(b, dir + "/" + b.file)) {
      std::fprintf(stderr, "housead_sample: cannot write %s/%s\n", dir.c_str(), b.file);
      return 1;
    }
    // A row is added only after its picture is written. It reads "{base}/mahjong.png,", then the
    // link; the server swaps the placeholder for its address when it sends the list.
    list << "{base}/" << b.file << "," << b.link << "\n";
  }
  // A list file that could not be opened leaves the stream failed, so the exit code is 1 even
  // though the pictures were drawn.
  return list ? 0 : 1;
}
