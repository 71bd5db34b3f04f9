#!/usr/bin/env bash
# The Klondike searches over seeds 1-1000 of each difficulty, each deal in a fresh process on
# one core: the game's search (both side by side) with one second, then the deals it left
# undecided with ten, then those still undecided with sixty; and each search alone with one
# second, for their verdicts side by side. Prints the decided shares, the median, p99 and
# worst time of a deal, the states a second and the agreement of the two searches.
#
#   bench/klondike_decided.sh [BUILD [PROCESSES [FIRST LAST]]]
#
# PROCESSES (default 1) separate seed ranges run at once, each on its own core; a deal's time
# is its own search's. Raw lines are kept in BUILD/bench-results/klondike/.
set -euo pipefail
build=${1:-build-bench}
procs=${2:-1}
first=${3:-1}
last=${4:-1000}
kv=$build/bench/klondike_verdicts
out=$build/bench-results/klondike
mkdir -p "$out"
# Solves the seeds listed in a file, PROCESSES at a time, into one sorted file.
solve() {  # which mode seeds seconds result
  local which=$1 mode=$2 seeds=$3 seconds=$4 result=$5
  local part=$result.part
  rm -f "$part".*
  split -n r/"$procs" -d "$seeds" "$part".
  for chunk in "$part".??; do
    (while read -r seed; do "$kv" "$which" "$mode" "$seed" "$seed" "$seconds"; done < "$chunk" > "$chunk.out") &
  done
  wait
  cat "$part".??.out | sed 's/not winnable/not-winnable/' | sort -k2,2n > "$result"
  rm -f "$part".*
}
seq "$first" "$last" > "$out/seeds"
for mode in easy hard; do
  solve both $mode "$out/seeds" 1 "$out/both1-$mode"
  awk '$3 == "unknown" {print $2}' "$out/both1-$mode" > "$out/left1-$mode"
  solve both $mode "$out/left1-$mode" 10 "$out/both10-$mode"
  awk '$3 == "unknown" {print $2}' "$out/both10-$mode" > "$out/left10-$mode"
  solve both $mode "$out/left10-$mode" 60 "$out/both60-$mode"
  solve key $mode "$out/seeds" 1 "$out/key1-$mode"
  solve reference $mode "$out/seeds" 1 "$out/reference1-$mode"
done
for mode in easy hard; do
  # Each deal's answer and time, from the shortest run that decided it, in order of time.
  awk '
    FNR == 1 { run++ }
    !($2 in verdict) || verdict[$2] == "unknown" { verdict[$2] = $3; ms[$2] = $6; limit[$2] = run }
    END { for (s in verdict) print ms[s], verdict[s], limit[s] }' \
    "$out/both1-$mode" "$out/both10-$mode" "$out/both60-$mode" | sort -n > "$out/deals-$mode"
  states=$(awk '{ n += $4; t += $6 } END { printf "%.0f", n / (t / 1000) }' "$out/both1-$mode")
  awk -v mode=$mode -v states="$states" '
    { t[NR] = $1; if ($2 != "unknown") { d[$3]++; v[$2]++ } }
    END {
      n = NR
      printf "%s: %d deals; decided within 1 s %.1f %%, 10 s %.1f %%, 60 s %.1f %%; winnable %.1f %%, not %.1f %%, unknown %.1f %%\n",
        mode, n, 100 * d[1] / n, 100 * (d[1] + d[2]) / n, 100 * (d[1] + d[2] + d[3]) / n,
        100 * v["winnable"] / n, 100 * v["not-winnable"] / n, 100 * (n - v["winnable"] - v["not-winnable"]) / n
      printf "  a deal: median %.2f ms, p99 %.0f ms, worst %.0f ms (an undecided one: its last limit); %s states a second in the 1 s runs\n",
        t[int((n + 1) / 2)], t[int(0.99 * (n - 1)) + 1], t[n], states
    }' "$out/deals-$mode"
  # The two searches alone, side by side.
  paste "$out/reference1-$mode" "$out/key1-$mode" | awk -v mode=$mode '
    { pair[$3 " / " $10]++ }
    ($3 == "winnable" && $10 == "not-winnable") || ($3 == "not-winnable" && $10 == "winnable") { bad++ }
    END {
      printf "  reference / key search, 1 s each:"
      for (p in pair) printf "  %s %d", p, pair[p]
      printf "; contradictions %d\n", bad
    }'
done
