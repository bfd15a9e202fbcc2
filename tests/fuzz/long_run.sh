#!/usr/bin/env bash
# A long run of the fuzz targets, one after the other on one core (one process
# at a time), with the figures README.md records. Needs the fuzz preset built:
#   cmake --preset fuzz && cmake --build --preset fuzz
#   tests/fuzz/long_run.sh [runs per target] [max seconds per target] [target...]
# New inputs and anything found go to build/fuzz/long-run/, never to the
# repository's corpus.
set -uo pipefail
cd "$(dirname "$0")/../.."

runs=${1:-10000000}
seconds=${2:-0}
shift 2 2>/dev/null || shift $#
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(parsing_fuzzer command_line_fuzzer output_naming_fuzzer progress_rewriter_fuzzer)

out=build/fuzz/long-run
status=0
for t in "${targets[@]}"; do
  mkdir -p "$out/$t"
  start=$(date +%s)
  nice -n 10 "build/fuzz/tests/fuzz/$t" -runs="$runs" -max_total_time="$seconds" -max_len=512 \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$out/$t-" "$out/$t" "tests/fuzz/corpus/$t" \
    >"$out/$t.log" 2>&1
  rc=$?
  [ $rc -eq 0 ] || status=1
  end=$(date +%s)
  execs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$out/$t.log")
  cov=$(grep -E '^#[0-9]+[[:space:]]+(DONE|INITED|NEW|REDUCE|pulse)' "$out/$t.log" | tail -1 | sed -nE 's/.*cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*/cov \1, features \2, corpus \3/p')
  found=$(ls "$out/$t"-* 2>/dev/null | wc -l)
  echo "$t: exit $rc, ${execs:-?} executions in $((end - start)) s, ${cov:-no coverage line}, $found finding(s)"
done
exit $status
