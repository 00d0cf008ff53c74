#!/usr/bin/env bash
# Runs every fuzz program of a build over the same number of inputs, a few at a time, each pinned
# to a core of its own, and prints each program's figures (inputs, crashes, hangs, slowest input)
# as one table. Inputs that failed, crashed or hung land in <build>/fuzz-runs/, with a log per
# program (fuzz_<format>.log).
#   scripts/fuzz.sh [build folder] [inputs] [program …]
# FUZZ_JOBS programs run side by side (3); FUZZ_CORES lists the cores they are pinned to (the
# last FUZZ_JOBS of the machine); FUZZ_SEED picks the inputs (1); FUZZ_SECONDS, when set, stops
# each program after that long with the inputs it has run.
set -u
folder=${1:-build/release}
inputs=${2:-1000000}
shift 2 || shift $#
jobs=${FUZZ_JOBS:-3}
seed=${FUZZ_SEED:-1}
cores_count=$(nproc)
if [ -n "${FUZZ_CORES:-}" ]; then
    read -r -a cores <<<"$FUZZ_CORES"
else
    cores=()
    for ((i = cores_count - jobs; i < cores_count; ++i)); do
        cores+=($((i < 0 ? 0 : i)))
    done
fi
[ ${#cores[@]} -lt "$jobs" ] && jobs=${#cores[@]}

runs="$folder/fuzz-runs"
mkdir -p "$runs" || exit 1
cd "$runs" || exit 1
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
    for program in ../bench/fuzz_*; do
        [ -f "$program" ] && [ -x "$program" ] && programs+=("$(basename "$program")")
    done
fi
if [ ${#programs[@]} -eq 0 ]; then
    echo "no fuzz programs in $folder/bench (build the target fuzz_programs)" >&2
    exit 1
fi

# One program on one core; its exit code and seconds go to <program>.rc.
run_one() {
    local program=$1 core=$2 start rc
    start=$(date +%s)
    taskset -c "$core" "../bench/$program" "$inputs" "$seed" \
        ${FUZZ_SECONDS:+--seconds "$FUZZ_SECONDS"} >"$program.log" 2>&1
    rc=$?
    echo "$rc $(($(date +%s) - start))" >"$program.rc"
}

declare -A core_of
free=("${cores[@]}")
for program in "${programs[@]}"; do
    while [ ${#free[@]} -eq 0 ]; do
        wait -n
        for running in "${!core_of[@]}"; do
            if [ -f "$running.rc" ]; then
                free+=("${core_of[$running]}")
                unset "core_of[$running]"
            fi
        done
    done
    core=${free[0]}
    free=("${free[@]:1}")
    rm -f "$program.rc"
    core_of[$program]=$core
    echo "$program: $inputs inputs on core $core"
    run_one "$program" "$core" &
done
wait

failed=0
echo
printf '%-24s %6s  %s\n' program seconds "figures (inputs, crashes, hangs, slowest input)"
for program in "${programs[@]}"; do
    read -r rc seconds <"$program.rc"
    figures=$(grep -E "^$program: [0-9]+ inputs, " "$program.log" | tail -1 | sed "s/^$program: //")
    if [ "$rc" -gt 128 ] || [ -z "$figures" ]; then
        crash=$(grep -E "^$program: crashed after" "$program.log" | tail -1 | sed "s/^$program: //")
        figures="1 crash (exit $rc${crash:+, $crash})"
    fi
    if [ "$rc" -ne 0 ]; then
        failed=$((failed + 1))
        broke=$(grep -E "^$program: .*\(input in $program-failure.b64\)" "$program.log" | tail -1 |
            sed "s/^$program: //")
        figures="$figures; FAILED${broke:+: $broke}, see $runs/$program.log"
    fi
    printf '%-24s %6s  %s\n' "$program" "$seconds" "$figures"
done
echo "fuzz programs: $((${#programs[@]} - failed)) passed, $failed failed"
[ $failed -eq 0 ]
