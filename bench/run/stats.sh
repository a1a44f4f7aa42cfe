# shellcheck shell=bash
# Order statistics for scripts/bench.sh's report, over numbers one a line on stdin.
# Percentiles are nearest-rank: the smallest value with at least p% of the values at or below.

# Usage: percentiles P...   Prints "n v1 v2 ..." (n the count; nothing but "0" when empty).
percentiles() {
  sort -g | awk -v wanted="$*" '
    NF { v[++n] = $1 }
    END {
      printf "%d", n
      if (n == 0) { print ""; exit }
      count = split(wanted, p, " ")
      for (i = 1; i <= count; i++) {
        if (p[i] == "max") { printf " %s", v[n]; continue }
        if (p[i] == "min") { printf " %s", v[1]; continue }
        rank = int((p[i] / 100) * n + 0.999999)
        if (rank < 1) rank = 1
        if (rank > n) rank = n
        printf " %s", v[rank]
      }
      print ""
    }'
}
