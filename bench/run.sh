#!/usr/bin/env bash
# Runs every benchmark of the game and prints one table of the figures beside their targets.
#
#   bench/run.sh [--quick] [--no-build] [--no-window] [--solvers]
#
#   --quick      fewer repetitions, 1000 restarts instead of 10 000, solvers on seeds 1-100
#   --no-build   use the build as it is
#   --no-window  skip what needs a display (idle window, the window's first painted frame)
#   --solvers    only the solvers: every seed 1-1000 of each game and difficulty
#   --no-page    skip the page (bench/page_bench.sh: its size and first frames in chromium)
#
# BUILD (default build-bench) is the Release build folder; results go to $BUILD/bench-results.
# Missing tools (hyperfine, Xvfb, GNU time) are installed with apt-get when this runs as root.
# The window's figures are set beside a fixed yardstick: the first painted frame and peak
# memory that the issue measured for the peer game (182 ms, 54.1 MB); no other game is run.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD:-$ROOT/build-bench}
OUT=$BUILD/bench-results
REPS=5 MIN_TIME=0.5 RESTARTS=10000 RUNS=20 WINDOW_RUNS=10 IDLE_RUNS=3 SEEDS=1000
BUILD_IT=1 WINDOW=1 ONLY_SOLVERS=0 PAGE=1
for arg in "$@"; do
  case $arg in
    --no-page) PAGE=0 ;;
    --quick) REPS=3 MIN_TIME=0.2 RESTARTS=1000 RUNS=8 WINDOW_RUNS=4 IDLE_RUNS=1 SEEDS=100 ;;
    --no-build) BUILD_IT=0 ;;
    --no-window) WINDOW=0 ;;
    --solvers) ONLY_SOLVERS=1 WINDOW=0 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown option '$arg'" >&2; exit 2 ;;
  esac
done

say() { printf '\n== %s\n' "$*" >&2; }

# --- tools ---
need=()
if [ $ONLY_SOLVERS = 0 ]; then
command -v hyperfine >/dev/null || need+=(hyperfine)
[ -x /usr/bin/time ] || need+=(time)
if [ $WINDOW = 1 ]; then
  command -v Xvfb >/dev/null || need+=(xvfb)
fi
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    say "installing ${need[*]}"
    apt-get install -y "${need[@]}" >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y "${need[@]}" >/dev/null; }
  else
    echo "run.sh: missing ${need[*]} (install them, or run as root)" >&2
    exit 1
  fi
fi
fi

# --- build ---
if [ $BUILD_IT = 1 ]; then
  say "building $BUILD (Release)"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  if [ $ONLY_SOLVERS = 1 ]; then
    cmake --build "$BUILD" --target solitaire >/dev/null
  else
    cmake --build "$BUILD" --target solitaire frame_bench engine_bench raster_bench scene_bench restart_bench window_probe empty_window >/dev/null
  fi
fi
GAME=$BUILD/src/app/solitaire
BENCH=$BUILD/bench
mkdir -p "$OUT"
GB=(--benchmark_repetitions=$REPS --benchmark_report_aggregates_only=true --benchmark_min_time=$MIN_TIME
    --benchmark_out_format=json)

# --- the solvers: each seed's deal as the table deals it, solved by the game's own command,
# one process after another (one core each, nothing else of ours running) ---
say "solvers: seeds 1-$SEEDS of Klondike and Pyramid, easy and hard"
for game in Klondike Pyramid; do
  for mode in easy hard; do
    for seed in $(seq "$SEEDS"); do
      echo "== $game $mode $seed"
      "$GAME" --solve --game $game --mode $mode --seed "$seed"
    done
  done
done >"$OUT/solve.txt"

if [ $ONLY_SOLVERS = 0 ]; then
# --- engine frames, rasterising, scene loads, face look-ups ---
say "engine frames (${REPS} repetitions)"
"$BENCH/frame_bench" "${GB[@]}" --benchmark_out="$OUT/frame.json" >&2
"$BENCH/engine_bench" "${GB[@]}" --benchmark_out="$OUT/engine.json" >/dev/null
say "rasterising a Klondike frame"
"$BENCH/raster_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_out_format=json \
  --benchmark_out="$OUT/raster.json" >&2
say "scene loads"
"$BENCH/scene_bench" --benchmark_min_time=$MIN_TIME --benchmark_out_format=json --benchmark_out="$OUT/scene.json" >&2

# --- whole-process start-up and peak memory, headless ---
say "start-up, headless ($RUNS runs each)"
HOME1=("$GAME" --headless --scene Scenes/Home --seconds 0.0167)
HOMEPNG=("$GAME" --headless --scene Scenes/Home --seconds 0.0167 --screenshot "$OUT/home.png")
DEALT=("$GAME" --headless --scene Scenes/Klondike/Game --mode easy --seed 3 --seconds 0.6)
"${DEALT[@]}" --dump "$OUT/dealt.json" 2>/dev/null
python3 - "$OUT/dealt.json" <<'EOF'
import json, sys
d = json.load(open(sys.argv[1]))
k = d["klondike"]
assert not k["isMoving"], "the deal had not ended at 0.6 s"
assert sum(len(l) for l in k["lineCard"]) == 28, "the table is not dealt"
EOF
hyperfine -N -w 3 -r "$RUNS" --export-json "$OUT/startup.json" --command-name home-first-frame "${HOME1[*]}" \
  --command-name home-first-frame-png "${HOMEPNG[*]}" --command-name klondike-dealt "${DEALT[*]}" >/dev/null 2>&1
peak() {  # median peak RSS (KiB) of five runs
  for _ in 1 2 3 4 5; do /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; done | sort -n | sed -n 3p
}
{
  echo "home-first-frame $(peak "${HOME1[@]}")"
  echo "home-first-frame-png $(peak "${HOMEPNG[@]}")"
  echo "klondike-dealt $(peak "${DEALT[@]}")"
} >"$OUT/peak.txt"

# --- memory over restarts ---
say "$RESTARTS restarts of each table"
"$BENCH/restart_bench" "$RESTARTS" >"$OUT/restart.txt" 2>&1 || true
cat "$OUT/restart.txt" >&2

# --- the window: idle cost, first painted frame, peak memory ---
rm -f "$OUT/idle.txt" "$OUT/window.txt" "$OUT/window-peak.txt" "$OUT/window-floor.txt" "$OUT/window-floor-peak.txt"
if [ $WINDOW = 1 ]; then
  display=97
  while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
  Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.05; done
  # A private display, a fresh home, settings kept in memory, no accessibility bus, no sound
  # device.
  sandbox=$(mktemp -d)
  export DISPLAY=:$display HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_CACHE_HOME=$sandbox/cache \
    XDG_DATA_HOME=$sandbox/data GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 SDL_AUDIODRIVER=dummy
  unset DBUS_SESSION_BUS_ADDRESS || true

  # Ten seconds of the home screen with nothing moving: a run of 11 s less a run of 1 s (the
  # start and the opening glide are over well within the first second). The whole 10 s run
  # is kept as well.
  say "idle window, 10 s ($IDLE_RUNS runs)"
  cpu() { /usr/bin/time -f '%U %S' "$GAME" --seconds "$1" 2>&1 >/dev/null | tail -1 | awk '{print $1 + $2}'; }
  for _ in $(seq "$IDLE_RUNS"); do
    echo "$(cpu 11) $(cpu 1) $(cpu 10)"
  done >"$OUT/idle.txt"

  say "window: first painted frame and peak memory ($WINDOW_RUNS runs, warm)"
  "$BENCH/window_probe" --settle 1 -- "$GAME" >/dev/null 2>&1 || true  # warm the caches once
  for _ in $(seq "$WINDOW_RUNS"); do
    "$BENCH/window_probe" --settle 2 -- "$GAME" 2>/dev/null
  done >"$OUT/window.txt"
  # Peak resident memory as GNU time reports it, a 2 s run of the window each.
  for _ in $(seq "$WINDOW_RUNS"); do
    /usr/bin/time -f %M "$GAME" --seconds 2 2>&1 >/dev/null | tail -1
  done >"$OUT/window-peak.txt"
  # The floor: SDL's own window on the same renderer, painting coloured bands, the same way.
  say "window floor: an empty SDL window ($WINDOW_RUNS runs, warm)"
  "$BENCH/window_probe" --settle 1 -- "$BENCH/empty_window" >/dev/null 2>&1 || true
  for _ in $(seq "$WINDOW_RUNS"); do
    "$BENCH/window_probe" --settle 2 -- "$BENCH/empty_window" 2>/dev/null
  done >"$OUT/window-floor.txt"
  for _ in $(seq "$WINDOW_RUNS"); do
    /usr/bin/time -f %M "$BENCH/empty_window" 2 2>&1 >/dev/null | tail -1
  done >"$OUT/window-floor-peak.txt"
  rm -rf "$sandbox"
fi

fi  # ONLY_SOLVERS

# --- the table ---
python3 - "$OUT" "$RESTARTS" "$ONLY_SOLVERS" <<'EOF'
import json, os, re, statistics, sys
out, restarts, only_solvers = sys.argv[1], sys.argv[2], sys.argv[3] == "1"

def load(name):
    path = os.path.join(out, name)
    return json.load(open(path)) if os.path.exists(path) else None

def aggregates(doc):
    got = {}
    for b in (doc or {}).get("benchmarks", []):
        if b.get("run_type") != "aggregate":
            continue
        got.setdefault(b["run_name"], {})[b["aggregate_name"]] = b
    return got

def us(b, key="real_time"):
    scale = {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
    return b[key] * scale

rows = []
def row(what, value, target="", ok=None):
    rows.append((what, value, target, "" if ok is None else ("yes" if ok else "NO")))

# Each game and difficulty over the seeds: the verdicts' shares beside the published share of
# winnable deals where there is one, and the solve times (the search alone, as --solve
# reports it) against the targets.
published = {("Klondike", "hard"): "Blake & Gent 2019, three a turn, every card known: ≈ 82 % winnable",
             ("Pyramid", "easy"): "unlimited passes: ≈ 67 % winnable"}
solves = {}
path = os.path.join(out, "solve.txt")
if os.path.exists(path):
    key = None
    for l in open(path):
        l = l.rstrip("\n")
        if l.startswith("== "):
            game, mode, seed = l[3:].split()
            key = (game, mode)
            solves.setdefault(key, []).append({"seed": int(seed)})
            first = True
        elif key:
            r = solves[key][-1]
            if first:
                r["verdict"], first = l, False
            elif l.startswith("nodes: "):
                r["nodes"] = int(l[7:])
            elif l.startswith("time: "):
                r["ms"] = float(l[6:].split()[0])

def pct(v, q):
    v = sorted(v)
    return v[min(len(v) - 1, int(q * (len(v) - 1) + 0.5))]

for (game, mode), rs in solves.items():
    rs = [r for r in rs if "ms" in r]
    if not rs:
        continue
    n = len(rs)
    share = {v: 100 * sum(r["verdict"] == v for r in rs) / n for v in ("winnable", "not winnable", "unknown")}
    decided = share["winnable"] + share["not winnable"]
    ms = [r["ms"] for r in rs]
    worst = max(rs, key=lambda r: r["ms"])
    seeds = f"seeds {rs[0]['seed']}–{rs[-1]['seed']}"
    row(f"solver {game} {mode}: verdicts, {seeds}",
        f"winnable {share['winnable']:.1f} %, not winnable {share['not winnable']:.1f} %, unknown {share['unknown']:.1f} %",
        "≥ 99 % decided", decided >= 99)
    if (game, mode) in published:
        row(f"solver {game} {mode}: published", published[(game, mode)])
    row(f"solver {game} {mode}: solve time",
        f"median {pct(ms, 0.5):.2f} ms, p99 {pct(ms, 0.99):.1f} ms, worst {worst['ms']:.1f} ms (seed {worst['seed']}); "
        f"median {pct([r['nodes'] for r in rs], 0.5)} nodes",
        "median ≤ 20 ms, each ≤ 1 s", pct(ms, 0.5) <= 20 and worst["ms"] <= 1000)

def show():
    w = [max(len(r[i]) for r in rows + [("figure", "measured", "target", "met")]) for i in range(4)]
    line = lambda r: "  ".join(str(c).ljust(w[i]) for i, c in enumerate(r)).rstrip()
    print(line(("figure", "measured", "target", "met")))
    print(line(tuple("-" * x for x in w)))
    for r in rows:
        print(line(r))

if only_solvers:  # the other figures were not taken in this run
    show()
    sys.exit(0)

frames = aggregates(load("frame.json"))
labels = [("BM_KlondikeAtRest/manual_time", "Klondike table at rest"),
          ("BM_KlondikeDrag13/manual_time", "dragging a 13-card run"),
          ("BM_KlondikeFinish/manual_time", "the finish (flights home, dialog)"),
          ("BM_KlondikeMovingCards/52/manual_time", "52 cards in flight at once"),
          ("BM_PyramidFull/manual_time", "Pyramid table full"),
          ("BM_HomeGlide/manual_time", "home carousel gliding (buttons)"),
          ("BM_HomeSwipe/manual_time", "home carousel swipe and glide")]
for name, label in labels:
    a = frames.get(name)
    if not a:
        row("frame: " + label, "missing")
        continue
    med, sd = a["median"], a["stddev"]
    p50, p99 = med["p50_us"], med["p99_us"]
    row("frame: " + label, f"mean {us(med):.1f} ± {us(sd):.1f} µs; p50 {p50:.1f} µs, p99 {p99:.1f} µs",
        "p50 ≤ 50 µs, p99 ≤ 200 µs", p50 <= 50 and p99 <= 200)
for n in (1, 13, 52):
    a = frames.get(f"BM_KlondikeMovingCards/{n}/manual_time")
    if a:
        row(f"frame against moving cards: {n}", f"p50 {a['median']['p50_us']:.1f} µs, p99 {a['median']['p99_us']:.1f} µs")
for name, label in [("BM_DealFaceLookups", "the deal's 28 face look-ups"),
                    ("BM_DealFaceLookupsCold", "the same, set read from disk first")]:
    a = frames.get(name)
    if a:
        row(label, f"{us(a['median']):.2f} ± {us(a['stddev']):.2f} µs")

raster = aggregates(load("raster.json"))
for name, label, limit in [("BM_RasterKlondike/1080/1920", "software frame, dealt Klondike 1080×1920", 4.0),
                           ("BM_RasterKlondike/1536/2048", "software frame, dealt Klondike 1536×2048", None),
                           ("BM_RasterKlondikeOneCardMoves", "software frame, one card moving, 1080×1920", None),
                           ("BM_RasterKlondikeFirstFrame", "first software frame (decoding the art)", None)]:
    a = raster.get(name)
    if a:
        ms = us(a['median']) / 1000
        text = f"{ms:.2f} ms wall, {us(a['median'], 'cpu_time')/1000:.2f} ms CPU"
        if "redrawn_share" in a["median"]:
            text += f"; {100 * a['median']['redrawn_share']:.1f} % of the pixels drawn again"
        row(label, text, f"≤ {limit:.0f} ms" if limit else "reference", ms <= limit if limit else None)

scene = load("scene.json")
if scene:
    for b in scene["benchmarks"]:
        m = re.match(r"BM_SceneLoadObjects/(\d+)/manual_time$", b["name"])
        if m:
            row(f"scene load: {int(b['objects'])} objects", f"{us(b)/1000:.3f} ms ({us(b)/b['objects']:.2f} µs per object)")
        m = re.match(r"BM_ShippedSceneFirstFrame/(\w+)$", b["name"])
        if m:
            row(f"scene file to first frame: {m.group(1)}", f"{us(b):.0f} µs ({int(b['objects'])} objects)")

startup = load("startup.json")
peaks = dict(l.split() for l in open(os.path.join(out, "peak.txt"))) if os.path.exists(os.path.join(out, "peak.txt")) else {}
if startup:
    for r in startup["results"]:
        name = r["command"]
        t = r["median"] * 1000
        sd = r["stddev"] * 1000
        target, ok = ("≤ 150 ms", t <= 150) if name == "home-first-frame" else ("", None)
        row(f"start-up to {name} (headless, whole process)", f"median {t:.1f} ± {sd:.1f} ms", target, ok)
        if name in peaks:
            row(f"peak RSS of {name}", f"{int(peaks[name]) / 1024:.1f} MiB")

path = os.path.join(out, "restart.txt")
if os.path.exists(path):
    text = open(path).read()
    for m in re.finditer(r"^(\w+ \w+) \(.*\)\n(?:.*\n)*?  ([+-]\d+) blocks, ([+-]\d+) bytes, RSS ([+-]\d+) KiB from restart (\d+) to (\d+)(.*)$", text, re.M):
        grew = "grew" in m.group(7)
        row(f"{m.group(1)}: {restarts} restarts", f"{m.group(2)} blocks, {m.group(3)} bytes, RSS {m.group(4)} KiB (restart {m.group(5)}→{m.group(6)})",
            "no growth", not grew)

    m = re.search(r"^peak RSS: (\d+) KiB", text, re.M)
    if m:
        row(f"peak RSS over all {restarts}-restart runs (one process)", f"{int(m.group(1)) / 1024:.1f} MiB")

path = os.path.join(out, "idle.txt")
if os.path.exists(path):
    runs = [list(map(float, l.split())) for l in open(path) if l.strip()]
    idle = statistics.median(r[0] - r[1] for r in runs)
    whole = statistics.median(r[2] for r in runs)
    row("window idle 10 s, nothing moving: CPU", f"{max(0.0, idle):.3f} s", "≤ 0.2 s", idle <= 0.2)
    row("window run of 10 s from process start: CPU", f"{whole:.2f} s", "reference")

# The fixed yardstick: the peer game's first painted frame and peak memory as the issue
# measured them (Xvfb, warm).
PEER_PAINT_MS, PEER_PEAK_MB = 182.0, 54.1
def painted(name):  # medians of (mapped, painted) from window_probe's lines
    path = os.path.join(out, name)
    runs = []
    for l in open(path) if os.path.exists(path) else []:
        m = re.match(r"map_ms=([\d.]+) paint_ms=([\d.]+) peak_kib=(\d+)", l)
        if m:
            runs.append((float(m.group(1)), float(m.group(2))))
    return (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs)) if runs else None
def peak_mb(name):
    path = os.path.join(out, name)
    kib = [int(l) for l in open(path) if l.strip().isdigit()] if os.path.exists(path) else []
    return statistics.median(kib) * 1024 / 1e6 if kib else None
game, floor = painted("window.txt"), painted("window-floor.txt")
if game:
    limit = 0.20 * PEER_PAINT_MS
    row("window: exec to first painted frame (median)",
        f"{game[1]:.1f} ms ({game[1] / PEER_PAINT_MS:.2f}× of 182 ms); mapped at {game[0]:.1f} ms",
        f"≤ {limit:.1f} ms (0.20×)", game[1] <= limit)
if floor:
    row("window floor: an empty SDL window's first painted frame",
        f"{floor[1]:.1f} ms ({floor[1] / PEER_PAINT_MS:.2f}× of 182 ms); mapped at {floor[0]:.1f} ms"
        + (f"; ours {game[1] - floor[1]:+.1f} ms" if game else ""), "reference")
mb, floor_mb = peak_mb("window-peak.txt"), peak_mb("window-floor-peak.txt")
if mb:
    limit = 0.33 * PEER_PEAK_MB
    row("window: peak resident memory (GNU time, median)", f"{mb:.1f} MB ({mb / PEER_PEAK_MB:.2f}× of 54.1 MB)",
        f"≤ {limit:.1f} MB (0.33×)", mb <= limit)
if floor_mb:
    row("window floor: an empty SDL window's peak memory",
        f"{floor_mb:.1f} MB ({floor_mb / PEER_PEAK_MB:.2f}× of 54.1 MB)" + (f"; ours {mb - floor_mb:+.1f} MB" if mb else ""),
        "reference")

show()
EOF

# --- the page: its own script prints its figures beside their targets ---
if [ $ONLY_SOLVERS = 0 ] && [ $PAGE = 1 ]; then
  say "the page in chromium: size, first frames on a slow phone"
  "$ROOT/bench/page_bench.sh" $([ "$REPS" = 3 ] && echo --quick) $([ $BUILD_IT = 1 ] || echo --no-build) --out "$OUT" || true
fi
