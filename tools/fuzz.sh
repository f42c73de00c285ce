#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each for FUZZ_SECONDS (default 60), seeded from our fixtures in tests/data and, when
# they are there, the real outputs in VIBSPEC_TESTDATA (default ../shared/testdata).
# A crash stops the run with the input saved in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVIBSPEC_CORE_ONLY=ON -DVIBSPEC_FUZZ=ON -DVIBSPEC_SANITIZE=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p build-fuzz/artifacts
shopt -s nullglob
fixtures=(tests/data/*.out tests/data/*.molden)
real=()
testdata=${VIBSPEC_TESTDATA:-../shared/testdata}
if [ -d "$testdata" ]; then real=("$testdata"/*.out "$testdata"/*.log); fi
for target in build-fuzz/fuzz/fuzz_*; do
  name=$(basename "$target")
  mkdir -p "$corpus/$name"
  case "$name" in
    fuzz_reader)
      # Pieces of 16 kB of the real outputs that hold mode blocks, then our fixtures whole and
      # one with CR LF line ends.
      for f in "${real[@]}"; do
        split -b 16k "$f" "$corpus/$name/$(basename "$f")-"
      done
      for piece in "$corpus/$name"/*; do
        grep -q 'IR Inten    --' "$piece" || rm "$piece"
      done
      cp "${fixtures[@]}" "$corpus/$name/"
      sed 's/$/\r/' tests/data/co2_raman.out > "$corpus/$name/co2_raman.crlf.out" ;;
    fuzz_measured)
      # Our spectrum fixtures whole, and the first 16 kB of each real measured spectrum.
      cp tests/data/*.jdx tests/data/*.csv tests/data/*.txt "$corpus/$name/"
      if [ -d "$testdata/experiment" ]; then
        for f in "$testdata"/experiment/*.jdx "$testdata"/experiment/*.dx \
                 "$testdata"/experiment/*.csv "$testdata"/experiment/*.txt; do
          head -c 16384 "$f" > "$corpus/$name/$(basename "$f")"
        done
      fi ;;
    fuzz_token_split)
      # The lines of the mode blocks, labels and all.
      cat "${fixtures[@]}" "${real[@]}" | awk '/--/ && n++ < 400' | split -l 1 - "$corpus/$name/line-" ;;
    fuzz_num_text) for v in 0.8 -0.8 141 1.5 2.5E-7 0.0001 9.999E-5 1E15 52.7882 '1,5' abc .0116 \
                            -.32 -1134.5432 '************'; do
                     printf '%s' "$v" > "$corpus/$name/$(echo "$v" | md5sum | cut -c1-8)"; done ;;
    fuzz_synthesis) printf '\0\0\1\62%s' '1|1|1.0000|-1.0000|100|300|200|1.5|250|2' \
                      > "$corpus/$name/lorentz"
                    printf '\1\1\0\0%s' '2|1|0.8|-0.8|0|1000|150|3|700|0.25|400|1' \
                      > "$corpus/$name/gauss" ;;
  esac
  echo "== $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
    -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "$corpus/$name" 2>&1 |
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done|SUMMARY|==[0-9]+==ERROR)'
done
