#!/usr/bin/env bash
# Does the quick-test mark follow a machine's real speed? The probe of mvtools_cost_bench runs one MVTools2
# form in a cgroup (v1) whose CPU quota emulates a slower or faster machine: 25, 50, 100 and 200 % of one
# processor, each with a scheduler period of 100 ms (the default) and of 1 ms. Printed per run: the mark
# the quick test measured inside the quota, the rate the cost model expects from that mark, the rate
# measured on the wall clock (what the quota limits) and the load average of the machine.
#
#   bench/quota_check.sh [PROBE]   (default: build/release/bench/mvtools_cost_bench)
set -euo pipefail
probe="${1:-$(dirname "$0")/../build/release/bench/mvtools_cost_bench}"
base=/sys/fs/cgroup/cpu
[ -w "$base" ] || { echo "no writable cgroup v1 cpu controller at $base"; exit 1; }
group="$base/zir-quota-$$"
mkdir "$group"
trap 'rmdir "$group" 2>/dev/null || true' EXIT
printf '| quota | period | threads | mark | expected fps | measured fps (wall) | measured / expected | load |\n'
printf '|---|---|---|---|---|---|---|---|\n'
for period in 100000 1000; do
  for pct in 25 50 100 200; do
    threads=1
    [ "$pct" -gt 100 ] && threads=2
    echo "$period" >"$group/cpu.cfs_period_us"
    echo $((period * pct / 100)) >"$group/cpu.cfs_quota_us"
    line=$(sh -c "echo \$\$ >'$group/tasks'; exec '$probe' --probe --threads $threads --seconds 4")
    read -r _ mark _ expected _ wall _ cpu _ load <<<"$line"
    ratio=$(awk -v w="$wall" -v e="$expected" 'BEGIN { printf "%.2f", w / e }')
    printf '| %d %% | %d ms | %d | %s | %s | %s | %s | %s |\n' "$pct" $((period / 1000)) "$threads" "$mark" "$expected" \
      "$wall" "$ratio" "$load"
  done
done
echo -1 >"$group/cpu.cfs_quota_us"
