// soundgen: synthesises the game's sound effects.
//
//   soundgen <output-dir>
//
// writes <output-dir>/sounds/{button,cardMove,cardTurn,error,gameClear}.wav,
// 16-bit PCM, mono, 44100 Hz.  Every clip is normalised to a -6 dBFS peak and
// starts and ends on silence (short fades), so nothing clicks when the mixer
// starts or cuts it.  The noise source is seeded, so the output is identical
// from build to build.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kPeak = 0.5;  // -6 dBFS

using Clip = std::vector<double>;

Clip silence(double seconds) { return Clip(size_t(std::lround(seconds * kRate)), 0.0); }

double t_of(size_t i) { return double(i) / kRate; }

// Deterministic white noise in [-1, 1].
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed) {}
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state / 2147483647.5 - 1.0;
  }
};

// RBJ biquad; coefficients may be recomputed per sample for sweeps.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  void set(double type_b0, double type_b1, double type_b2, double a0, double ra1, double ra2) {
    b0 = type_b0 / a0;
    b1 = type_b1 / a0;
    b2 = type_b2 / a0;
    a1 = ra1 / a0;
    a2 = ra2 / a0;
  }
  void bandpass(double f, double q) {
    const double w = 2 * kPi * f / kRate, al = std::sin(w) / (2 * q), c = std::cos(w);
    set(al, 0, -al, 1 + al, -2 * c, 1 - al);
  }
  void lowpass(double f, double q) {
    const double w = 2 * kPi * f / kRate, al = std::sin(w) / (2 * q), c = std::cos(w);
    set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
  }
  void highpass(double f, double q) {
    const double w = 2 * kPi * f / kRate, al = std::sin(w) / (2 * q), c = std::cos(w);
    set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
  }
  double run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Raised-cosine fades at both ends, then scale so the loudest sample is kPeak.
void finish(Clip& c, double fade_in, double fade_out) {
  const size_t ni = std::min(c.size(), size_t(fade_in * kRate));
  const size_t no = std::min(c.size(), size_t(fade_out * kRate));
  for (size_t i = 0; i < ni; ++i) c[i] *= 0.5 - 0.5 * std::cos(kPi * double(i) / double(ni));
  for (size_t i = 0; i < no; ++i) {
    c[c.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * double(i) / double(no));
  }
  double peak = 0;
  for (double v : c) peak = std::max(peak, std::fabs(v));
  if (peak > 0) {
    for (double& v : c) v *= kPeak / peak;
  }
}

// --- the clips

// Soft blip: a short sine that drops in pitch, with a faint octave on top.
Clip button() {
  Clip c = silence(0.060);
  double phase = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const double t = t_of(i);
    const double f = 700 + 500 * std::exp(-t / 0.012);
    phase += 2 * kPi * f / kRate;
    const double env = std::exp(-t / 0.018);
    c[i] = env * (std::sin(phase) + 0.25 * std::sin(2 * phase));
  }
  finish(c, 0.002, 0.010);
  return c;
}

// Papery swish: band-passed noise whose centre slides down while it swells
// and fades.
Clip card_move() {
  Clip c = silence(0.090);
  Noise n(0x5eed1u);
  Biquad bp, hp;
  hp.highpass(500, 0.7);
  for (size_t i = 0; i < c.size(); ++i) {
    const double u = double(i) / double(c.size());
    bp.bandpass(4200 - 2400 * u, 0.9);
    const double env = std::pow(std::sin(kPi * std::pow(u, 0.7)), 1.6);
    c[i] = env * hp.run(bp.run(n.next()));
  }
  finish(c, 0.004, 0.015);
  return c;
}

// Flip: two quick bright ticks, the second a little lower and softer.
Clip card_turn() {
  Clip c = silence(0.120);
  Noise n(0xf11bu);
  struct Tick {
    double at, freq, gain;
  };
  for (Tick k : {Tick{0.004, 3400, 1.0}, Tick{0.058, 2500, 0.75}}) {
    Biquad bp;
    bp.bandpass(k.freq, 1.4);
    const size_t start = size_t(k.at * kRate);
    for (size_t i = start; i < c.size(); ++i) {
      const double t = t_of(i - start);
      const double env = (1 - std::exp(-t / 0.0008)) * std::exp(-t / 0.007);
      c[i] += k.gain * env * bp.run(n.next());
    }
  }
  finish(c, 0.001, 0.020);
  return c;
}

// Low two-tone buzz: a band-limited square wave, lowpassed, stepping down.
Clip error_buzz() {
  Clip c = silence(0.250);
  Biquad lp;
  lp.lowpass(1400, 0.7);
  double phase = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const double t = t_of(i);
    const bool first = t < 0.120;
    const double f = first ? 196 : 147;
    phase += 2 * kPi * f / kRate;
    double sq = 0;
    for (int h = 1; h <= 9; h += 2) sq += std::sin(h * phase) / h;
    // each tone gets its own short swell so the step is soft, not clicky
    const double local = first ? t : t - 0.120;
    const double len = first ? 0.120 : 0.130;
    const double env = std::min(1.0, local / 0.006) * std::min(1.0, (len - local) / 0.012) *
                       (0.65 + 0.35 * std::exp(-local / 0.04));
    c[i] = std::max(0.0, env) * lp.run(sq);
  }
  finish(c, 0.003, 0.015);
  return c;
}

// Bright rising arpeggio (C E G C E) ending on a held chime.
Clip game_clear() {
  Clip c = silence(1.2);
  const double notes[] = {523.25, 659.25, 783.99, 1046.50, 1318.51};
  for (int k = 0; k < 5; ++k) {
    const double at = 0.09 * k;
    const double decay = k == 4 ? 0.45 : 0.22;
    const size_t start = size_t(at * kRate);
    for (size_t i = start; i < c.size(); ++i) {
      const double t = t_of(i - start);
      const double env = std::min(1.0, t / 0.004) * std::exp(-t / decay);
      const double f = notes[k];
      // bell-ish partials: fundamental, octave and a slightly stretched twelfth
      const double v = std::sin(2 * kPi * f * t) +
                       0.35 * std::sin(2 * kPi * 2 * f * t) * std::exp(-t / 0.12) +
                       0.15 * std::sin(2 * kPi * 3.01 * f * t) * std::exp(-t / 0.06);
      c[i] += 0.6 * env * v;
    }
  }
  // a soft major chord under the last note for body
  const size_t start = size_t(0.36 * kRate);
  for (size_t i = start; i < c.size(); ++i) {
    const double t = t_of(i - start);
    const double env = std::min(1.0, t / 0.03) * std::exp(-t / 0.35);
    double v = 0;
    for (double f : {523.25, 659.25, 783.99}) v += std::sin(2 * kPi * f * t);
    c[i] += 0.18 * env * v;
  }
  finish(c, 0.002, 0.200);
  return c;
}

// --- output

void put16(std::ofstream& o, uint16_t v) {
  const char b[2] = {char(v & 0xff), char(v >> 8)};
  o.write(b, 2);
}
void put32(std::ofstream& o, uint32_t v) {
  const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
  o.write(b, 4);
}

bool write_wav(const fs::path& path, const Clip& c) {
  std::ofstream o(path, std::ios::binary);
  const uint32_t data_bytes = uint32_t(c.size() * 2);
  o.write("RIFF", 4);
  put32(o, 36 + data_bytes);
  o.write("WAVE", 4);
  o.write("fmt ", 4);
  put32(o, 16);
  put16(o, 1);  // PCM
  put16(o, 1);  // mono
  put32(o, kRate);
  put32(o, kRate * 2);
  put16(o, 2);
  put16(o, 16);
  o.write("data", 4);
  put32(o, data_bytes);
  for (double v : c) {
    const long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    put16(o, uint16_t(int16_t(s)));
  }
  return bool(o);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output-dir>\n", argv[0]);
    return 2;
  }
  const fs::path dir = fs::path(argv[1]) / "sounds";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "soundgen: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  const struct {
    const char* name;
    Clip (*make)();
  } clips[] = {{"button", button},
               {"cardMove", card_move},
               {"cardTurn", card_turn},
               {"error", error_buzz},
               {"gameClear", game_clear}};
  for (const auto& clip : clips) {
    const fs::path path = dir / (std::string(clip.name) + ".wav");
    if (!write_wav(path, clip.make())) {
      std::fprintf(stderr, "soundgen: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  return 0;
}
