#!/usr/bin/env bash
# How much of a build came from ccache.
#   scripts/ccache-report.sh snapshot FILE   keep ccache's counters in FILE
#   scripts/ccache-report.sh since FILE      print the hits and misses counted since then
set -euo pipefail
command -v ccache >/dev/null || exit 0
mode=${1:?snapshot or since}; file=${2:?file}
case "$mode" in
snapshot) ccache --print-stats >"$file" ;;
since)
    [ -f "$file" ] || exit 0
    ccache --print-stats | awk -F'\t' -v before="$file" '
        BEGIN { while ((getline line < before) > 0) { split(line, f, "\t"); old[f[1]] = f[2] } }
        { now[$1] = $2 }
        END {
            hits = now["direct_cache_hit"] + now["preprocessed_cache_hit"] \
                 - old["direct_cache_hit"] - old["preprocessed_cache_hit"]
            misses = now["cache_miss"] - old["cache_miss"]
            total = hits + misses
            if (total == 0) { print "ccache: nothing compiled"; exit }
            printf "ccache: %d of %d compiles from the cache (%.1f %%)\n", hits, total, 100 * hits / total
        }'
    ;;
*) echo "snapshot or since" >&2; exit 2 ;;
esac
