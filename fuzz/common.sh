# Shared by scripts/fuzz and scripts/fuzz-replay: the target table, the build, one fuzzing run.
# Expects $root (the source tree) to be set by the sourcing script.

fuzz_build=${RLX_FUZZ_BUILD:-$root/build-fuzz}
fuzz_rss_limit_mb=2048
fuzz_timeout_seconds=10
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# "name max_len share" lines of fuzz/targets.
fuzz_targets() { grep -v '^[[:space:]]*#' "$root/fuzz/targets" | awk 'NF == 3 { print $1, $2, $3 }'; }

fuzz_binary() { echo "$fuzz_build/fuzz/$1_fuzz"; }

# Installs what is missing (libFuzzer comes with clang's runtime package, in the test command's
# list) and builds the targets with clang, the libraries carrying the coverage counters and both
# sanitizers, with RLX_JOBS jobs as the test command's other builds (default every core).
fuzz_build_targets() {
  "$root/scripts/ensure-packages" test
  cmake -S "$root" -B "$fuzz_build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRLX_FUZZERS=ON -DRLX_SANITIZE=ON -DRLX_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
  cmake --build "$fuzz_build" --target fuzzers -j "${RLX_JOBS:-$(nproc)}"
}

# fuzz_start name max_len seconds workers new_dir log_dir: starts the workers in the background,
# new inputs going to new_dir (the committed corpus is only read), one log per worker; adds their
# process ids to the array fuzz_pids.
fuzz_start() {
  local name=$1 max_len=$2 seconds=$3 workers=$4 new_dir=$5 log_dir=$6 worker
  local artifacts="$fuzz_build/fuzz-artifacts/$name"
  mkdir -p "$new_dir" "$log_dir" "$artifacts"
  for ((worker = 1; worker <= workers; ++worker)); do
    "$(fuzz_binary "$name")" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb="$fuzz_rss_limit_mb" \
      -timeout="$fuzz_timeout_seconds" -print_final_stats=1 -seed="$((RANDOM * 32768 + RANDOM + worker))" \
      -artifact_prefix="$artifacts/" "$new_dir" "$root/fuzz/corpus/$name" >"$log_dir/worker-$worker.log" 2>&1 &
    fuzz_pids+=("$!")
  done
}

# fuzz_minimise name max_len work_dir dir...: makes fuzz/corpus/<name> its seeds (files with a
# name of their own, written by hand, always kept: coverage does not see the values of weights,
# so the realistic networks must stay) and the fewest fuzzer finds (named by their SHA-1) that
# reach every edge the old finds and the given directories reach beyond the seeds.
fuzz_minimise() {
  local name=$1 max_len=$2 work=$3 file
  shift 3
  local corpus="$root/fuzz/corpus/$name" merged="$work/merged" finds="$work/finds"
  rm -rf "$merged" "$finds"
  mkdir -p "$merged" "$finds"
  for file in "$corpus"/*; do
    if [[ $(basename "$file") =~ ^[0-9a-f]{40}$ ]]; then cp "$file" "$finds"/; else cp "$file" "$merged"/; fi
  done
  "$(fuzz_binary "$name")" -merge=1 -use_counters=0 -max_len="$max_len" -rss_limit_mb="$fuzz_rss_limit_mb" \
    -timeout="$fuzz_timeout_seconds" "$merged" "$finds" "$@" >"$work/merge.log" 2>&1 || return 1
  find "$corpus" -maxdepth 1 -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -delete
  find "$merged" -maxdepth 1 -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -exec cp {} "$corpus"/ \;
}

# fuzz_executed log_dir: the inputs all workers of a run executed.
# A worker that left no log (it could not start) counts nothing, and does not end the script.
fuzz_executed() {
  awk '/^stat::number_of_executed_units:/ { total += $2 } END { print total + 0 }' "$1"/worker-*.log 2>/dev/null || true
}

# fuzz_coverage name: "cov ft" of the committed corpus, the coverage it reaches when replayed.
fuzz_coverage() {
  "$(fuzz_binary "$1")" -runs=0 -rss_limit_mb="$fuzz_rss_limit_mb" "$root/fuzz/corpus/$1" 2>&1 |
    awk '/INITED/ { for (i = 1; i < NF; ++i) { if ($i == "cov:") c = $(i + 1); if ($i == "ft:") f = $(i + 1) } }
         END { print c + 0, f + 0 }'
}

# fuzz_failures log_dir: the lines of the logs that report a crash, leak, timeout or memory limit.
fuzz_failures() {
  grep -h -E '^(==[0-9]+==ERROR|SUMMARY: |.*property broken)|ERROR: libFuzzer' "$1"/worker-*.log 2>/dev/null | sort -u || true
}
