#!/usr/bin/env bash
# Runs every test program whole, each as one process on one core (taskset -c 0), as a loaded
# machine runs it: a test that holds only while ctest splits its program into shards, one that
# counts on the thread pool running work off the waiting thread, or a program that passes its
# tests and never exits fails here. A program still running after TEST_WHOLE_SECONDS (an hour)
# is taken for hung. Logs land beside the programs as test-whole-<program>.log.
#   scripts/test-whole.sh [build folder] [program …]
set -u
folder=${1:-build/dev}
shift || true
limit=${TEST_WHOLE_SECONDS:-3600}
cd "$folder/tests" || exit 1
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
    for program in test_*; do
        [ -f "$program" ] && [ -x "$program" ] && programs+=("$program")
    done
fi
passed=0
failed=0
for program in "${programs[@]}"; do
    log="test-whole-$program.log"
    start=$(date +%s)
    QT_QPA_PLATFORM=offscreen timeout --kill-after=30 "$limit" taskset -c 0 "./$program" \
        --gtest_brief=1 >"$log" 2>&1
    rc=$?
    seconds=$(($(date +%s) - start))
    tests=$(grep -Eo '^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran' "$log" | tail -1 |
        grep -Eo '^\[==========\] [0-9]+' | grep -Eo '[0-9]+$')
    if [ $rc -eq 0 ]; then
        passed=$((passed + 1))
        printf '%-22s passed %5s tests and exited in %5d s\n' "$program" "${tests:-?}" "$seconds"
    else
        failed=$((failed + 1))
        if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
            why="did not exit within $limit s"
            [ -n "$tests" ] && why="ran its ${tests} tests and $why"
        else
            why="exited with $rc"
        fi
        printf '%-22s FAILED: %s (%s)\n' "$program" "$why" "$log"
        grep -E '^\[  FAILED  \]' "$log" | sort -u | head -20 | sed 's/^/    /'
    fi
done
echo "test programs run whole on one core: $passed passed, $failed failed"
[ $failed -eq 0 ]
