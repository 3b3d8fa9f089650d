#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 600), all at
# once, sharing the cores: fuzz/corpus/* are the seeds, build-fuzz/corpus/* keep what a run
# finds for the next one. A crash leaves its input in build-fuzz/findings/ and fails.
# Usage: scripts/fuzz.sh [SECONDS] [JOBS PER TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
targets="formula_reader initial_values bounds_reader run"
cores=$(nproc 2>/dev/null || echo 4)
per_target=${2:-$(( cores / 4 > 0 ? cores / 4 : 1 ))}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DZORV_FUZZ=ON -DZORV_GUI=OFF -DZORV_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$cores"

# Findings of an earlier run are its own: each run reports what it finds.
rm -rf build-fuzz/findings
mkdir -p build-fuzz/findings
pids=()
for t in $targets; do
    mkdir -p "build-fuzz/corpus/$t"
    (
        cd build-fuzz/findings
        exec ../fuzz/fuzz_$t -max_total_time="$seconds" -fork="$per_target" -ignore_crashes=0 \
            -dict=../../fuzz/zorv.dict -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$t-" "../corpus/$t" "../../fuzz/corpus/$t"
    ) >"build-fuzz/findings/$t.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then status=1; fi
done
for t in $targets; do
    echo "$t: $(grep -E '^#[0-9]+' "build-fuzz/findings/$t.log" | tail -1)"
done
ls build-fuzz/findings/ | grep -E -- '-(crash|leak|timeout|oom)-' && status=1
exit $status
