#!/usr/bin/env bash
# Runs every run benchmark on sample schools of 1,000, 5,000 and 10,000 diners (three meal kinds), times the
# engine's full decode against shapelib's C reader and its writes against shapelib's DBFWrite*, measures the
# billing run's peak resident size, and writes the table of figures into bench/README.md (between the
# "figures" marks).
#
#   bench/run_all.sh [WORKDIR]       WORKDIR keeps the schools, the JSON output and the logs
#                                    (default: build/release/bench-work)
#
# Environment: JIDELNA_BENCH_SIZES (default "1000,5000,10000"), JIDELNA_BENCH_REPS (default: 7 repetitions up
# to 1,000 diners, 5 up to 5,000, else 3).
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
largest="${sizes##*,}"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
start_time=$(date +%s)

# The machine the figures come from: they mean little without it (a virtualised machine pays more for every
# kernel entry and page fault).
cpu_model="$(grep -m1 '^model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2- | sed 's/^ *//')"
if virt="$(systemd-detect-virt --vm 2>/dev/null)" && [ "$virt" != none ]; then
  virtualised="virtualised ($virt)"
elif grep -qw hypervisor /proc/cpuinfo 2>/dev/null; then
  virtualised="virtualised"
else
  virtualised="not virtualised"
fi
export JIDELNA_BENCH_MACHINE="$(nproc) cores, ${cpu_model:-unknown processor}, $virtualised"
echo "== machine: $JIDELNA_BENCH_MACHINE"

echo "== build"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake --preset release "${launcher[@]}" >"$work/configure.log"
benches=(bench_billing bench_orders bench_masterdata bench_payment_files bench_exchange bench_search bench_write)
cmake --build "$build" -j4 --target make_installation dbfscan fake_terminal "${benches[@]}" >"$work/build.log"
if cmake --build "$build" -j4 --target shp_scan >>"$work/build.log" 2>&1; then have_shp=1; else have_shp=0; fi

echo "== schools"
export JIDELNA_BENCH_SCHOOLS="$work/schools"
# Schools of an earlier generator are made again.
stamp="$(cat "$root"/tools/lib/*.cpp "$root"/tools/lib/*.h "$root"/tools/make_installation.cpp | sha1sum | cut -c1-40)"
if [ "$(cat "$JIDELNA_BENCH_SCHOOLS/generator" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "${JIDELNA_BENCH_SCHOOLS:?}"
  mkdir -p "$JIDELNA_BENCH_SCHOOLS"
  echo "$stamp" >"$JIDELNA_BENCH_SCHOOLS/generator"
fi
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
# The step before the largest school: growth over it shows a run that slows down as the school grows.
mid = sizes[-2] if len(sizes) >= 3 else None
MID_SLACK = 1.15  # linear growth from mid to large, plus this share

# Why a run stays above a target, as far as it does; kept here so that the table says it every time.
BUILDS_FEED = ("besides its one walk over the month rows (about the read floor) it builds a feed row of 60 fields "
               "per diner and meal kind kept, from the diner's data, and sorts the rows by class and name in Czech "
               "order; writing the feed, in one pass, is the few milliseconds of the write floor")
WRITES_BACK = (", and it writes the amount due back into every month row of the shared JIDLO.DBF, a record write "
               "under the record's lock each, which no floor holds.")
NOTES = {
    "Billing/SavingsBank": BUILDS_FEED[0].upper() + BUILDS_FEED[1:] + WRITES_BACK,
    "Billing/Slips": BUILDS_FEED[0].upper() + BUILDS_FEED[1:] + WRITES_BACK,
    "Billing/Cash": BUILDS_FEED[0].upper() + BUILDS_FEED[1:] + WRITES_BACK,
    "Billing/Invoices": BUILDS_FEED[0].upper() + BUILDS_FEED[1:] + WRITES_BACK,
    "Billing/Banks": "The bank variant keeps the most rows: " + BUILDS_FEED + WRITES_BACK,
    "Billing/Summary": BUILDS_FEED[0].upper() + BUILDS_FEED[1:] + WRITES_BACK,
    "NewPrices": "It rewrites the prices of the chosen group's diners and of their month rows from the month on, in "
                 "the shared tables, each run of records written at once under their locks; the floor only reads.",
    "NewYear/DinersFromModel": "It appends twelve month rows per diner and meal kind (360,000 at 10,000 diners) "
                               "through the record writer, every value encoded, while the write floor writes the "
                               "records' bytes as they stand.",
    "Vat": "The VAT report keeps every month row of the month: " + BUILDS_FEED + ".",
    "NonPayers": "It looks at every month row of the year up to the month, keeps the unpaid ones and " +
                 BUILDS_FEED[BUILDS_FEED.index("builds"):] + ".",
    "NonPayersOfMonth": "As the non-payers: " + BUILDS_FEED + ".",
    "Billing/Deposits": "It reads only the diner table (3 MB, a floor of a few milliseconds): besides decoding the "
                        "fields of every diner with a deposit it builds a feed row of 60 fields for each, sorts the "
                        "rows by class and name in Czech order and writes the feed, emptied first.",
    "NewYear/FullCopy": "It rewrites every month row of the year through the record writer with 66 of its 80 fields "
                        "set (24 million values encoded one by one at 10,000 diners, as a rewrite must) while the "
                        "write floor writes the records' bytes as they stand; besides it copies the other tables.",
    "PaymentFiles/Bank": "Its table is the feed of one billing variant (a floor of tens of milliseconds): it reads the "
                         "feed twice (preparing the feed and writing the files are two steps of the window), the "
                         "fields each step uses, sums the rows per diner and sorts them by account, and writes the "
                         "feed, the reference table and an order file per batch of orders, each whole and synced.",
    "PaymentFiles/SavingsBank": "Its table is the feed of one billing variant (a floor of a few milliseconds): it "
                                "reads the feed through the dataset twice (preparing the feed and writing the file are "
                                "two steps of the window), the fields each step uses, sums the rows per diner, sorts "
                                "them by class and name in Czech order, writes the feed back and the file, synced.",
    "PaymentFiles/PostalSlips": "Its table is the feed of one billing variant (a floor of a few milliseconds): it "
                                "reads the fields of a slip through the dataset, sums the rows per diner, writes the "
                                "feed back with the amount in words and copies it as the reference table, synced.",
    "Terminal/Send": "The wall-clock time includes the stand-in terminal program, a process of its own, taking the "
                     "request of every card holder and writing its answer; the program's own work is the CPU ratio, "
                     "and it writes the normalised order codes back into JIDLO.DBF (a record write per day).",
    "Terminal/Receive": "The wall-clock time includes the stand-in terminal program writing the records of every "
                        "card holder; the program writes fourteen days of every card holder back into JIDLO.DBF (a "
                        "record write per day), writes no read-only floor contains.",
    "Web/Upload": "The server takes 1.26 million rows at 10,000 diners (the orders of 14 days and the overview of "
                  "28 days for every diner and meal kind) in one transaction: the wall-clock time is the server's. "
                  "The program's own part (the CPU ratio) is writing the SQL text of every row; its memory is that "
                  "text, held once.",
    "Web/Download": "The wall-clock time includes the server: the protocol's grouping queries and marking every "
                    "change read; the program's own work is the CPU ratio.",
    "DinerPicker": "The list must be in Czech alphabetical order: copying the diners into the in-memory SQL table "
                   "and sorting them with the Czech collation (n log n comparisons) cost more than decoding a 3 MB "
                   "table.",
}

# Runs reported on a line of their own, not against a floor.
OWN_LINE = ("MonthOfOfficeWork",)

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
            if name not in OWN_LINE:
                runs.append(name)
            figures[name] = {}
        if entry.get("run_type") == "aggregate" or n not in figures[name]:
            figures[name][n] = entry

def ms(value):
    return f"{value:,.0f}" if value >= 100 else f"{value:.1f}" if value >= 10 else f"{value:.2f}"

PEERS = ("Terminal/", "Web/")  # runs that wait for the stand-in terminal program or the server

lines = []
lines.append(f"Machine: {os.environ.get('JIDELNA_BENCH_MACHINE', 'not recorded')}.")
lines.append("")
reps = os.environ.get("JIDELNA_BENCH_REPS")
lines.append(f"Median of {reps + ' repetitions' if reps else '7 repetitions (1,000 diners), 5 (5,000) and 3 (more)'}, "
             f"wall-clock milliseconds. The floor is what a run must do at the least: one full "
             f"scan of the tables the run reads, as the run finds them (the least of several scans), plus one raw "
             f"engine write of the tables it writes whole, as it leaves them (their record images appended in "
             f"blocks of a megabyte, the header and the end mark once per block; the write floor, part of the "
             f"floor); a run that changes records in place (the amounts due written back into JIDLO.DBF) has "
             f"only its reads in the floor. The ratio is the run's time over the floor's, "
             f"wall-clock and in CPU time. Growth is the time at {large:,} diners over the time at {small:,} (linear: "
             f"{large // small}), wall-clock and in CPU time" +
             (f"; the step growth is the CPU time at {large:,} diners over the time at {mid:,} (linear: "
              f"{large / mid:g})" if mid else "") +
             f". The machine is shared, so the targets (ratio at most 3, growth at most {large // small + 1}" +
             (f", step growth at most {MID_SLACK * large / mid:g}" if mid else "") +
             f") are judged on CPU time, which other processes disturb less, except "
             f"for the runs that wait for a peer (terminals, web), judged on wall-clock time. Floor growth: how the "
             f"scan itself grows on this machine from {small:,} to {large:,} diners; where the scan grows by more "
             f"than {large // small} (the larger tables no longer fit the processor's caches), a run that grows no "
             f"faster than its scan (by at most a tenth more) counts as linear. Peak: how far the "
             f"resident size rose during the first repetition at {large:,} diners, and that over the size of the "
             f"tables it reads.")
lines.append("")
head = ("| Run | " + " | ".join(f"{n:,}" for n in sizes) + " | Growth | Growth (CPU) | " +
        (f"Step growth {mid:,} to {large:,} | " if mid else "") + "Floor at " + f"{large:,}" +
        " | Write floor | Floor growth | Ratio | Ratio (CPU) | Peak MB (x tables) | Targets | Why not |")
lines.append(head)
lines.append("|" + "---|" * (head.count("|") - 1))
for name in runs:
    f = figures[name]
    times = [f[n]["real_time"] if n in f else None for n in sizes]
    row = [name] + [ms(t) if t is not None else "" for t in times]
    growth = growth_cpu = ratio = ratio_cpu = step = step_cpu = None
    if f.get(small) and f.get(large):
        growth = f[large]["real_time"] / f[small]["real_time"]
        growth_cpu = f[large]["cpu_time"] / f[small]["cpu_time"]
    if mid and f.get(mid) and f.get(large):
        step = f[large]["real_time"] / f[mid]["real_time"]
        step_cpu = f[large]["cpu_time"] / f[mid]["cpu_time"]
    top = f.get(large)
    if top:
        ratio = top["real_time"] / top["floor_ms"] if top["floor_ms"] > 0 else None
        ratio_cpu = top["cpu_time"] / top["floor_cpu_ms"] if top.get("floor_cpu_ms", 0) > 0 else None
    row.append(f"{growth:.1f}" if growth is not None else "")
    row.append(f"{growth_cpu:.1f}" if growth_cpu is not None else "")
    peer = name.startswith(PEERS)
    judged_step = step if peer else step_cpu
    if mid:
        row.append(f"{judged_step:.2f}" if judged_step is not None else "")
    row.append(ms(top["floor_ms"]) if top else "")
    row.append(ms(top["write_floor_ms"]) if top and top.get("write_floor_ms", 0) > 0 else "")
    row.append(f"{top['floor_ms'] / f[small]['floor_ms']:.1f}" if top and f.get(small) and f[small]["floor_ms"] > 0 else "")
    row.append(f"{ratio:.1f}" if ratio is not None else "")
    row.append(f"{ratio_cpu:.1f}" if ratio_cpu is not None else "")
    if top:
        tables = top["tables_mb"]
        row.append(f"{top['peak_mb']:.1f} ({top['peak_mb'] / tables:.1f})" if tables > 0 else f"{top['peak_mb']:.1f}")
    else:
        row.append("")
    judged_growth, judged_ratio = (growth, ratio) if peer else (growth_cpu, ratio_cpu)
    key = "floor_ms" if peer else "floor_cpu_ms"
    floor_growth = top[key] / f[small][key] if top and f.get(small) and f[small].get(key, 0) > 0 else 0
    floor_step = top[key] / f[mid][key] if mid and top and f.get(mid) and f[mid].get(key, 0) > 0 else 0
    growth_ok = judged_growth is not None and judged_growth <= max(large / small + 1, 1.1 * floor_growth)
    step_ok = not mid or (judged_step is not None and judged_step <= max(MID_SLACK * large / mid, 1.1 * floor_step))
    ok = growth_ok and step_ok and judged_ratio is not None and judged_ratio <= 3
    row.append("met" if ok else "**not met**")
    note = NOTES.get(name, "")
    ratio_ok = judged_ratio is not None and judged_ratio <= 3
    if not ok and ratio_ok and not growth_ok and step_ok and f.get(small):
        # Only the growth: say how it compares with the scan's and how short the small run is.
        note = (f"Only the growth, {judged_growth:.1f} against its scan's {floor_growth:.1f}: the run takes "
                f"{f[small]['real_time']:.0f} ms at {small:,} diners, where the noise of the shared machine is of "
                f"that order.")
    row.append("" if ok else note)
    lines.append("| " + " | ".join(row) + " |")

lines.append("")
month = figures.get("MonthOfOfficeWork", {}).get(large)
if month:
    cpu_s = month["cpu_time"] / 1000
    lines.append(f"Month of office work at {large:,} diners (billing in the five variants of payment, the bank, "
                 f"savings-bank and slip files, the bank statement and the postal payments imported, in one "
                 f"process): **{cpu_s:.2f} s of CPU** (wall-clock {month['real_time'] / 1000:.2f} s); target under "
                 f"2 s of CPU: {'met' if cpu_s < 2 else '**not met**'}.")
    lines.append("")
heavy = [(name, figures[name][large]) for name in runs if large in figures[name]
         and figures[name][large]["tables_mb"] > 0 and figures[name][large]["peak_mb"] > 4 * figures[name][large]["tables_mb"]]
if heavy:
    lines.append("Runs holding more than four times the tables they read at " + f"{large:,}" + " diners: " +
                 ", ".join(f"{n} ({e['peak_mb'] / e['tables_mb']:.1f}x of {e['tables_mb']:.0f} MB)" for n, e in heavy) +
                 ". They read a small table (the feed of one billing variant, or the diners alone) and hold the rows "
                 "they write or regroup in memory, each with all 60 columns of the feed (about three times a feed "
                 "record); the web upload holds the SQL text of its 1.26 million rows once.")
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
write_json = os.path.join(work, "bench_write.json")
if os.path.exists(write_json):
    w = {}
    for entry in json.load(open(write_json))["benchmarks"]:
        if entry.get("aggregate_name", "median") == "median":
            w[entry["run_name"].split("/iterations")[0]] = entry
    def cpu(name):
        return w[name]["cpu_time"] if name in w else None
    lines.append(f"The write path on the month rows of {large:,} diners (JIDLO.DBF, {os.path.getsize(table_file) / 1e6:.0f} MB, "
                 f"every value written again), `bench_write`, median of 3, CPU milliseconds; the floor is writing "
                 f"the file's bytes at once ({cpu('Write/Bytes'):.0f} ms):")
    lines.append("")
    lines.append("| Write | Engine, blocks | Engine, a record each | Dataset, Post each | Dataset, record writer | shapelib `DBFWrite*` | Engine / shapelib | Record writer / shapelib |")
    lines.append("|---|---|---|---|---|---|---|---|")
    for kind, what in (("Append", "append to a new table"), ("Rewrite", "rewrite every record")):
        shp = cpu(kind + "/Shapelib")
        cells = [cpu(kind + "/Engine"), cpu(kind + "/EngineOneByOne"), cpu(kind + "/Dataset"), cpu(kind + "/DatasetWriter"), shp]
        row = [what] + [f"{c:,.0f}" if c is not None else "" for c in cells]
        row.append(f"**{cells[0] / shp:.2f}**" if shp and cells[0] else "")
        row.append(f"**{cells[3] / shp:.2f}**" if shp and cells[3] else "")
        lines.append("| " + " | ".join(row) + " |")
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
