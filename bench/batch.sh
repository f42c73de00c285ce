#!/bin/bash
# Paired runs of the batch command, medians printed:
#   1. plot with two files at 10,000,000 samples: wall time and peak memory, BEFORE against AFTER
#      (two builds of vibspec-cli; give the same one twice to measure one build);
#   2. table on two 100 MB outputs against wc -l on the same file (hyperfine);
#   3. the mixed shape against its floor at 10,000,000 samples (bench_synthesis, CPU time of
#      all threads).
# Usage: bench/batch.sh BEFORE_CLI AFTER_CLI [BENCH_SYNTHESIS]
# SKIP_PLOT=1 leaves out the plot runs (1. above), RUNS=n sets their pairs (5).
# Needs the real outputs (VIBSPEC_TESTDATA, default ../shared/testdata) and hyperfine.
set -euo pipefail

before=$(realpath "$1")
after=$(realpath "$2")
bench=${3:-}
data=$(realpath "${VIBSPEC_TESTDATA:-$(dirname "$0")/../../shared/testdata}")
runs=${RUNS:-5}
skip_plot=${SKIP_PLOT:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

if [ -z "$skip_plot" ]; then
echo "== plot, two files, 10,000,000 samples ($runs pairs)"
for k in $(seq "$runs"); do
  for which in before after; do
    cli=$before
    [ "$which" = after ] && cli=$after
    /usr/bin/time -f "%e %M %U %S" -o "$work/t" "$cli" plot --kind ir "$data/dvb_ir.g09.out" \
      "$data/dvb_ir.g16.out" --points 10000000 --png "$work/$which.png" 2>/dev/null
    read -r secs kib user sys < "$work/t"
    echo "$secs" >> "$work/$which.secs"
    echo "$user + $sys" | bc -l >> "$work/$which.cpu"
    echo "$kib" >> "$work/$which.kib"
  done
done
cmp -s "$work/before.png" "$work/after.png" && echo "pictures: byte-identical" ||
  echo "pictures: DIFFER"
for which in before after; do
  printf '%-7s median %6.2f s wall, %6.2f s CPU, peak %5.0f MiB\n' "$which" \
    "$(median < "$work/$which.secs")" "$(median < "$work/$which.cpu")" \
    "$(echo "$(median < "$work/$which.kib") / 1024" | bc -l)"
done
fi

# Two 100 MB files: the real Raman output repeated (a mode listing every 147 kB, the reader's worst
# case), and one output of that size as a long job writes it (the text before the listing
# repeated, then the listing once).
source="$data/dvb_raman.g09.out"
head -n "$(($(grep -n 'Harmonic frequencies' "$source" | head -1 | cut -d: -f1) - 1))" "$source" \
  > "$work/before_listing"
for shape in repeated one_listing; do
  big="$work/$shape.out"
  part=$source
  [ "$shape" = one_listing ] && part="$work/before_listing"
  while [ "$(stat -c %s "$big" 2>/dev/null || echo 0)" -lt 104857600 ]; do cat "$part" >> "$big"; done
  [ "$shape" = one_listing ] && cat "$source" >> "$big"
  echo "== table on 100 MB ($shape) against wc -l"
  hyperfine -N -w 3 -r 30 --output=pipe --export-json "$work/table.json" \
    "$after table --kind raman $big" "wc -l $big" > /dev/null
  python3 - "$work/table.json" <<'PY'
import json, statistics, sys
r = json.load(open(sys.argv[1]))["results"]
m = [statistics.median(x["times"]) * 1000 for x in r]
c = [(x["user"] + x["system"]) * 1000 for x in r]  # hyperfine keeps only their means
print(f"table {m[0]:.1f} ms, wc -l {m[1]:.1f} ms wall (medians): {m[0] / m[1]:.2f}x")
print(f"table {c[0]:.1f} ms, wc -l {c[1]:.1f} ms CPU (means): {c[0] / c[1]:.2f}x")
PY
  rm -f "$big"
done

if [ -n "$bench" ]; then
  echo "== mixed shape against its floor, 10,000,000 samples"
  "$bench" --benchmark_filter='(synthesis|floor)/mixed/width1/10000000' \
    --benchmark_format=json > "$work/mixed.json" 2>/dev/null
  python3 - "$work/mixed.json" <<'PY'
import json, sys
b = {x["run_name"].split("/")[0]: x for x in json.load(open(sys.argv[1]))["benchmarks"]
     if x.get("aggregate_name") == "median"}
s, f = b["synthesis"]["cpu_time"], b["floor"]["cpu_time"]
print(f"mixed {s:.0f} ms, floor {f:.0f} ms CPU (medians of 3): {s / f:.2f}x")
PY
fi
