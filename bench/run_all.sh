#!/usr/bin/env bash
# Runs every run benchmark on sample schools of 1,000, 5,000 and 10,000 diners (three meal kinds), times the
# engine's full decode against shapelib's C reader, measures the billing run's peak resident size, and writes
# the table of figures into bench/README.md (between the "figures" marks).
#
#   bench/run_all.sh [WORKDIR]       WORKDIR keeps the schools, the JSON output and the logs
#                                    (default: build/release/bench-work)
#
# Environment: JIDELNA_BENCH_SIZES (default "1000,5000,10000"), JIDELNA_BENCH_REPS (default 3).
# Needs Google Benchmark (libbenchmark-dev), MariaDB (for the web runs, as the tests do), and for the
# comparison shapelib (libshp-dev) and /usr/bin/time.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
cd "$root"
build="$root/build/release"
work="${1:-$build/bench-work}"
sizes="${JIDELNA_BENCH_SIZES:-1000,5000,10000}"
export JIDELNA_BENCH_SIZES="$sizes"
export JIDELNA_BENCH_REPS="${JIDELNA_BENCH_REPS:-3}"
largest="${sizes##*,}"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
start_time=$(date +%s)

echo "== build"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake --preset release "${launcher[@]}" >"$work/configure.log"
benches=(bench_billing bench_orders bench_masterdata bench_payment_files bench_exchange bench_search)
cmake --build "$build" -j4 --target make_installation dbfscan fake_terminal "${benches[@]}" >"$work/build.log"
if cmake --build "$build" -j4 --target shp_scan >>"$work/build.log" 2>&1; then have_shp=1; else have_shp=0; fi

echo "== schools"
export JIDELNA_BENCH_SCHOOLS="$work/schools"
for n in ${sizes//,/ }; do
  if [ ! -f "$JIDELNA_BENCH_SCHOOLS/$n/data20082009/JIDLO.dbf" ]; then
    rm -rf "${JIDELNA_BENCH_SCHOOLS:?}/$n"
    "$build/tools/make_installation" "$JIDELNA_BENCH_SCHOOLS/$n" --sample "$n" --meals 3 >/dev/null
  fi
done

echo "== web server"
db="$work/db"
"$root/tests/mariadb/server.sh" start "$db" >"$work/mariadb.log" 2>&1
trap '"$root/tests/mariadb/server.sh" stop "$db" >>"$work/mariadb.log" 2>&1 || true' EXIT
# shellcheck disable=SC1091
source "$db/env"

echo "== run benchmarks"
for b in "${benches[@]}"; do
  filter=()
  [ "$b" = bench_search ] && filter=(--benchmark_filter=DinerPicker)
  echo "   $b"
  "$build/bench/$b" "${filter[@]}" --benchmark_out="$work/$b.json" --benchmark_out_format=json \
    >"$work/$b.log" 2>&1
done

echo "== full decode against shapelib"
table="$JIDELNA_BENCH_SCHOOLS/$largest/data20082009/JIDLO.dbf"
: >"$work/decode.txt"
if [ "$have_shp" = 1 ]; then
  for _ in 1 2 3 4 5 6 7; do
    for p in dbfscan shp_scan; do
      /usr/bin/time -f "$p %e %U %S" -a -o "$work/decode.txt" "$build/bench/$p" "$table" >/dev/null
    done
  done
fi

echo "== peak resident size of the billing run"
JIDELNA_BENCH_SIZES="$largest" JIDELNA_BENCH_REPS=1 /usr/bin/time -f "%M" -o "$work/billing_peak.txt" \
  "$build/bench/bench_billing" --benchmark_filter='^Billing/Banks/' >"$work/billing_peak.log" 2>&1

echo "== table"
python3 - "$work" "$here/README.md" "$table" "$sizes" "$(( $(date +%s) - start_time ))" <<'PY'
import json, os, re, statistics, sys

work, readme, table_file, sizes, seconds = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
sizes = [int(n) for n in sizes.split(",")]
small, large = sizes[0], sizes[-1]

# Why a run stays above a target, as far as it does; kept here so that the table says it every time.
NOTES = {
}

ORDER = ["bench_billing", "bench_orders", "bench_masterdata", "bench_payment_files", "bench_exchange", "bench_search"]
runs, figures = [], {}
for b in ORDER:
    path = os.path.join(work, b + ".json")
    if not os.path.exists(path):
        continue
    for entry in json.load(open(path))["benchmarks"]:
        # One repetition gives the run itself, several their median.
        if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
            continue
        parts = entry["run_name"].split("/")
        n = int(parts[[i for i, p in enumerate(parts) if p.isdigit()][0]])
        name = "/".join(parts[: [i for i, p in enumerate(parts) if p.isdigit()][0]])
        if name not in figures:
            runs.append(name)
            figures[name] = {}
        if entry.get("run_type") == "aggregate" or n not in figures[name]:
            figures[name][n] = entry

def ms(value):
    return f"{value:,.0f}" if value >= 100 else f"{value:.1f}" if value >= 10 else f"{value:.2f}"

PEERS = ("Terminal/", "Web/")  # runs that wait for the stand-in terminal program or the server

lines = []
lines.append(f"Median of {os.environ.get('JIDELNA_BENCH_REPS', '3')} repetitions, wall-clock milliseconds. The floor is one full "
             f"scan of the tables the run reads, as the run finds them; the ratio is the run's time over the floor's, "
             f"wall-clock and in CPU time. Growth is the time at {large:,} diners over the time at {small:,} (linear: "
             f"{large // small}), wall-clock and in CPU time. The machine is shared, so the targets (ratio at most 3, "
             f"growth at most {large // small + 1}) are judged on CPU time, which other processes disturb less, except "
             f"for the runs that wait for a peer (terminals, web), judged on wall-clock time. Floor growth: how the "
             f"scan itself grows on this machine (its caches) from {small:,} to {large:,} diners. Peak: how far the "
             f"resident size rose during the first repetition at {large:,} diners, and that over the size of the "
             f"tables it reads.")
lines.append("")
head = ("| Run | " + " | ".join(f"{n:,}" for n in sizes) + " | Growth | Growth (CPU) | Floor at " + f"{large:,}" +
        " | Floor growth | Ratio | Ratio (CPU) | Peak MB (x tables) | Targets | Why not |")
lines.append(head)
lines.append("|" + "---|" * (head.count("|") - 1))
for name in runs:
    f = figures[name]
    times = [f[n]["real_time"] if n in f else None for n in sizes]
    row = [name] + [ms(t) if t is not None else "" for t in times]
    growth = growth_cpu = ratio = ratio_cpu = None
    if f.get(small) and f.get(large):
        growth = f[large]["real_time"] / f[small]["real_time"]
        growth_cpu = f[large]["cpu_time"] / f[small]["cpu_time"]
    top = f.get(large)
    if top:
        ratio = top["real_time"] / top["floor_ms"] if top["floor_ms"] > 0 else None
        ratio_cpu = top["cpu_time"] / top["floor_cpu_ms"] if top.get("floor_cpu_ms", 0) > 0 else None
    row.append(f"{growth:.1f}" if growth is not None else "")
    row.append(f"{growth_cpu:.1f}" if growth_cpu is not None else "")
    row.append(ms(top["floor_ms"]) if top else "")
    row.append(f"{top['floor_ms'] / f[small]['floor_ms']:.1f}" if top and f.get(small) and f[small]["floor_ms"] > 0 else "")
    row.append(f"{ratio:.1f}" if ratio is not None else "")
    row.append(f"{ratio_cpu:.1f}" if ratio_cpu is not None else "")
    if top:
        tables = top["tables_mb"]
        row.append(f"{top['peak_mb']:.1f} ({top['peak_mb'] / tables:.1f})" if tables > 0 else f"{top['peak_mb']:.1f}")
    else:
        row.append("")
    peer = name.startswith(PEERS)
    judged_growth, judged_ratio = (growth, ratio) if peer else (growth_cpu, ratio_cpu)
    ok = (judged_growth is not None and judged_ratio is not None and judged_growth <= large / small + 1
          and judged_ratio <= 3)
    row.append("met" if ok else "**not met**")
    row.append(NOTES.get(name, ""))
    lines.append("| " + " | ".join(row) + " |")

lines.append("")
decode = {}
for line in open(os.path.join(work, "decode.txt")):
    parts = line.split()
    if len(parts) == 4 and parts[0] in ("dbfscan", "shp_scan"):
        decode.setdefault(parts[0], []).append((float(parts[1]), float(parts[2]) + float(parts[3])))
if "dbfscan" in decode and "shp_scan" in decode:
    ours = [statistics.median(v[k] for v in decode["dbfscan"]) for k in (0, 1)]
    theirs = [statistics.median(v[k] for v in decode["shp_scan"]) for k in (0, 1)]
    records = os.path.getsize(table_file)
    lines.append(f"Full decode of JIDLO.DBF of {large:,} diners ({records / 1e6:.0f} MB), whole processes, median of "
                 f"{len(decode['dbfscan'])}: `dbfscan` {ours[0]:.2f} s (CPU {ours[1]:.2f} s), shapelib's `DBFRead*` "
                 f"(`shp_scan`) {theirs[0]:.2f} s (CPU {theirs[1]:.2f} s): **{ours[0] / theirs[0]:.2f}** of shapelib's "
                 f"time (CPU {ours[1] / theirs[1]:.2f}; target at most 0.4).")
else:
    lines.append("Full decode against shapelib: not measured (shapelib not installed).")
lines.append("")
peak = open(os.path.join(work, "billing_peak.txt")).read().split()
school = os.path.dirname(table_file)
tables = sum(os.path.getsize(os.path.join(school, f)) for f in os.listdir(school)
             if f.upper() in ("JIDLO.DBF", "ZACI.DBF", "CENY.DBF", "DNI.DBF"))
if peak:
    kb = int(peak[-1])
    lines.append(f"Peak resident size of the process billing a month of {large:,} diners (bank run, `/usr/bin/time`): "
                 f"{kb / 1024:.0f} MB; the tables it reads: {tables / 1e6:.0f} MB.")
lines.append("")
lines.append(f"Made by `bench/run_all.sh` in {seconds // 60} min {seconds % 60} s.")

text = open(readme).read() if os.path.exists(readme) else ""
begin, end = "<!-- figures:begin -->", "<!-- figures:end -->"
block = begin + "\n" + "\n".join(lines) + "\n" + end
if begin in text and end in text:
    text = text[: text.index(begin)] + block + text[text.index(end) + len(end):]
else:
    text = text + ("\n" if text and not text.endswith("\n") else "") + block + "\n"
open(readme, "w").write(text)
PY
echo "bench/README.md written ($(( $(date +%s) - start_time )) s)"
