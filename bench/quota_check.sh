#!/usr/bin/env bash
# Does the cost model's scaling by the quick-test mark hold for slower and faster machines? The probe of
# mvtools_cost_bench runs one MVTools2 form in a cgroup (v1) whose CPU quota emulates a machine with 25, 50,
# 100 or 200 % of one processor of this one, with the scheduler periods of 100 ms (the default) and 4 ms
# (the kernel takes no quota below 1 ms). Printed per run: the mark the quick test measured inside the
# quota, the mark of the emulated machine (that mark times the quota, at most one processor's), the rate the
# model expects from it, the rate measured on the wall clock (what the quota limits) and the load average.
#
# The group gets the largest scheduler weight (cpu.shares), so that on a machine busy with other work it
# still gets its whole quota: the quota, not the other programs, is what limits it.
#
#   bench/quota_check.sh [PROBE] [engine]   (default: build/release/bench/mvtools_cost_bench)
#
# A PROBE ending in .exe is the Windows build (dist/testbin/mvtools_cost_bench.exe: the 32-bit engine the
# manager drives, and the manager's own quick test): it runs under Wine, in the prefix of WINEPREFIX, and
# engine_bench.exe beside it does the second part.
set -euo pipefail
probe="${1:-$(dirname "$0")/../build/release/bench/mvtools_cost_bench}"
run=() exe=""
case "$probe" in *.exe) run=(wine) exe=.exe; export WINEDEBUG="${WINEDEBUG:--all}" ;; esac
base=/sys/fs/cgroup/cpu
[ -w "$base" ] || { echo "no writable cgroup v1 cpu controller at $base"; exit 1; }
group="$base/zir-quota-$$"
mkdir "$group"
trap 'rmdir "$group" 2>/dev/null || true' EXIT
echo 262144 >"$group/cpu.shares"
printf '| quota | period | threads | mark measured | CPU_mark of the emulated machine | expected fps | measured fps (wall) | measured / expected | load |\n'
printf '|---|---|---|---|---|---|---|---|---|\n'
for period in 100000 4000; do
  for pct in 25 50 100 200; do
    threads=1 share=$pct
    if [ "$pct" -gt 100 ]; then threads=2 share=100; fi
    echo -1 >"$group/cpu.cfs_quota_us"
    echo "$period" >"$group/cpu.cfs_period_us"
    echo $((period * pct / 100)) >"$group/cpu.cfs_quota_us"
    line=$(sh -c "echo \$\$ >'$group/tasks'; exec ${run[*]} '$probe' --probe --threads $threads --share $share --seconds 4" | tr -d '\r')
    read -r _ mark _ effective _ expected _ wall _ cpu _ load <<<"$line"  # effective: in CPU_mark's scale
    ratio=$(awk -v w="$wall" -v e="$expected" 'BEGIN { printf "%.2f", w / e }')
    printf '| %d %% | %d ms | %d | %s | %s | %s | %s | %s | %s |\n' "$pct" $((period / 1000)) "$threads" "$mark" \
      "$effective" "$expected" "$wall" "$ratio" "$load"
  done
done

# With "engine" as the second argument: the choice for each emulated machine, and whether its work keeps
# the rate under that machine's quota (engine_bench on the wall clock, at 23.976 fps, every set and size).
if [ "${2:-}" = engine ]; then
  bench="$(dirname "$probe")/engine_bench$exe"
  mark=$("${run[@]}" "$probe" --probe --seconds 2 | tr -d '\r' | awk '{ print $4 }')  # CPU_mark's scale
  echo
  echo "this machine's mark: $mark"
  for pct in 25 50 100 200; do
    threads=1 share=$pct
    if [ "$pct" -gt 100 ]; then threads=2 share=100; fi
    echo -1 >"$group/cpu.cfs_quota_us"
    echo 100000 >"$group/cpu.cfs_period_us"
    echo $((100000 * pct / 100)) >"$group/cpu.cfs_quota_us"
    echo
    echo "quota $pct % of a processor: the machine of mark $((mark * share / 100)) with $threads engine thread(s)"
    sh -c "echo \$\$ >'$group/tasks'; exec ${run[*]} '$bench' --wall --mark $((mark * share / 100)) --threads $threads \
      --rates 23.976 --seconds 0.5" | sed -n '/^| set/,$p'
  done
fi
