#!/bin/bash
# The first launch of the real program over a whole library, as a person meets it after moving
# their recordings to a new computer: the program starts with no store beside a library of
# RECORDS realistic records (bench/tools/LibraryFolders.cpp: 30-minute meetings of about 500
# lines in a 1,728-word vocabulary drawn by Zipf's law, three named voices, every tenth record with
# two screenshots), and every record is listed once the store has adopted the last of them (its
# "storage.reconciled" line, written after the last batch is published to the window). Beside
# each run, in the same run and on the same cores, the anchor: the sqlite3 shell loads the same
# lines into a table and builds a full-text index over them.
#
#   bench/tools/program-first-launch.sh BUILD_FOLDER WORK_FOLDER [COUNTS] [RUNS]
#
# BUILD_FOLDER is a Release build with the targets tallowmere and library_folders. COUNTS defaults
# to "1000 4000 10000", RUNS to 3; every run is pinned to the cores CORES names (taskset, default
# 0-2). WORK_FOLDER keeps the generated library (the largest count; the smaller ones are its first
# records, hard-linked) for the next measurement: 10,000 records take about 3 GB, remove it
# afterwards. Prints a line a run (with the processor time of the program, of its store's thread
# and of the anchor, and the main thread's stalls of 250 ms or more until every record is listed
# and until the store is packed) and, for each count, min / median / max of the program, of the
# anchor, their ratio and the cost a record; then the exponent of the growth between counts. The
# figures are in docs/performance-at-scale.md.
set -eu

build=$(realpath "$1")
mkdir -p "$2"
folder=$(realpath "$2")
counts=${3:-1000 4000 10000}
runs=${4:-3}
cores=${CORES:-0-2}
tools=$(dirname "$(realpath "$0")")
work=$(mktemp -d /tmp/tallowmere-program-first-launch-XXXXXX)
. "$tools/program-desktop.sh"
startDesktop 1920x1080

largest=0
for count in $counts; do [ "$count" -gt "$largest" ] && largest=$count; done
# A library made earlier for as many records or more serves as well.
for made in "$folder"/library-*/lines.tsv; do
  [ -f "$made" ] || continue
  size=${made%/lines.tsv}
  size=${size##*/library-}
  [ "$size" -ge "$largest" ] && largest=$size
done
library=$folder/library-$largest
if [ ! -f "$library/lines.tsv" ]; then
  rm -rf "$library"
  mkdir -p "$library"
  "$build/bench/library_folders" "$library/data" "$largest" recurring realistic --screenshots-every 10 \
    --lines "$library/lines.tsv.part"
  mv "$library/lines.tsv.part" "$library/lines.tsv"
fi
echo "library: $largest records, $(du -sh "$library/data" | cut -f1), $(wc -l <"$library/lines.tsv") lines"

# The terms are agreed to once, on an empty library; every run starts from those settings.
agreeOnce "$folder" "$build/app/tallowmere"

reconciledIn() { grep -q 'storage.reconciled' "$1/program.log"; }
seconds() { awk "BEGIN { printf \"%.2f\", $2 - $1 }"; }

# The first COUNT records of the library (hard links: nothing is copied) and their lines.
subset() {
  local count=$1 into=$2
  mkdir -p "$into"
  ls "$library/data/Recordings" | sort | head -n "$count" | while read -r name; do
    cp -al "$library/data/Recordings/$name" "$into/$name"
  done
}

anchor() {  # anchor LINES_FILE: sets `elapsed`, the seconds the sqlite3 shell takes to load and index them
  local lines=$1 db=$work/anchor.sqlite
  rm -f "$db"
  local started ended
  started=$(date +%s.%N)
  /usr/bin/time -f '%U %S' -o "$work/anchor.cpu" taskset -c "$cores" sqlite3 "$db" <<SQL
CREATE TABLE lines (record INTEGER, start REAL, voice TEXT, text TEXT);
.mode tabs
.import $lines lines
CREATE VIRTUAL TABLE lineIndex USING fts5(text, content='lines', content_rowid='rowid', tokenize='unicode61 remove_diacritics 2');
INSERT INTO lineIndex (rowid, text) SELECT rowid, text FROM lines;
SQL
  ended=$(date +%s.%N)
  anchorBytes=$(stat -c %s "$db")
  rm -f "$db"
  elapsed=$(seconds "$started" "$ended")
  anchorCPU=$(awk '{ printf "%.1f", $1 + $2 }' "$work/anchor.cpu")
}

# The processor time the program had used (seconds, user and system): all of it (the process's
# own figure counts threads that have ended too, such as the readers of the documents) and that
# of the store's thread alone. On a busy machine the threads wait for a core as well, and these
# figures tell that wait from the program's own work.
ticksOf() { local line; line=$(cat "$1" 2>/dev/null) || return 1; echo "${line##*) }" | awk '{ print $12 + $13 }'; }
threadCPU() {
  local pid=$1 hz all store=0
  hz=$(getconf CLK_TCK)
  all=$(ticksOf "/proc/$pid/stat")
  for task in /proc/"$pid"/task/*; do
    [ "$(cat "$task/comm" 2>/dev/null)" = record-store ] && store=$((store + $(ticksOf "$task/stat")))
  done
  cpuAll=$(awk "BEGIN { printf \"%.1f\", $all / $hz }")
  cpuStore=$(awk "BEGIN { printf \"%.1f\", $store / $hz }")
}

# The store's size once the adoption's packing of the file has ended: the store says so
# ("storage.store_packed", after the rows it writes once every record is listed), or, for a build
# that does not, the file is smaller than when every record was listed (the packing first builds its
# copy elsewhere, leaving the file as it was meanwhile, then writes the copy back over it); no
# journal beside it and the same size for three seconds in a row (at most ten minutes).
packedSize() {
  local file=$1 log=$2 size= same=0 unpacked
  unpacked=$(stat -c %s "$file")
  for _ in $(seq 600); do
    local now packed=0
    now=$(stat -c %s "$file")
    grep -q 'storage.store_packed' "$log" && packed=1
    if [ ! -e "$file-journal" ] && [ "$now" = "$size" ] && { [ $packed = 1 ] || [ "$now" -lt "$unpacked" ]; }; then
      same=$((same + 1))
    else
      same=0
    fi
    size=$now
    [ $same -ge 3 ] && break
    sleep 1
  done
  echo "$size"
}

# Every second until the listing, each of the program's threads as /proc has it (time since the
# start, id, name, user and system ticks, minor and major page faults, nanoseconds on a core and
# waiting for one): a thread that has ended by the listing (the readers of the documents) is
# still in the last look that found it, and a slow launch can be told apart by where its time
# went.
sampleThreads() {
  local pid=$1 into=$2 started=$3
  while [ -d "/proc/$pid" ]; do
    # One awk a look, so that the sampling costs the cores it shares with the program little.
    awk -v now="$(seconds "$started" "$(date +%s.%N)")" '
      FILENAME ~ /schedstat$/ { split(FILENAME, p, "/"); run[p[5]] = $1; waited[p[5]] = $2; next }
      { split(FILENAME, p, "/"); tid = p[5]; left = index($0, "("); right = length($0) - index(reverse($0), ")") + 1
        comm = substr($0, left + 1, right - left - 1); gsub(/ /, "_", comm)
        split(substr($0, right + 2), f, " "); name[tid] = comm; line[tid] = f[12] " " f[13] " " f[8] " " f[10] }
      function reverse(text,   out, i) { out = ""; for (i = length(text); i > 0; i--) out = out substr(text, i, 1); return out }
      END { for (tid in name) print now, tid, name[tid], line[tid], run[tid] + 0, waited[tid] + 0 }
    ' /proc/"$pid"/task/*/stat /proc/"$pid"/task/*/schedstat >>"$into" 2>/dev/null
    sleep 1
  done
}
# By thread name, from the last look at each thread until SECONDS: processor time (user +
# system), its system part, page faults, and the seconds it waited for a core.
threadsBy() {
  local samples=$1 until=$2 hz
  hz=$(getconf CLK_TCK)
  awk -v until="$until" -v hz="$hz" '$1 <= until { last[$2] = $0 }
    END {
      for (t in last) {
        split(last[t], f, " "); n = f[3]; u[n] += f[4]; s[n] += f[5]; flt[n] += f[6]; maj[n] += f[7]; w[n] += f[9]
        count[n]++
      }
      for (n in u) {
        if (u[n] + s[n] < hz / 10) continue  # the threads that did next to nothing
        printf "%s%s x%d %.1f s (system %.1f, faults %dk, major %d, waiting for a core %.1f s)",
          sep, n, count[n], (u[n] + s[n]) / hz, s[n] / hz, flt[n] / 1000, maj[n], w[n] / 1e9
        sep = "; "
      }
    }' "$samples"
}
# The machine's memory counters (/proc/vmstat) that tell reclaim, compaction and faults.
memoryCounters() {
  grep -E '^(pgfault|pgmajfault|pgscan_kswapd|pgscan_direct|pgsteal_kswapd|pgsteal_direct|compact_stall|thp_fault_alloc|workingset_refault_file|pgpgin|pgpgout) ' /proc/vmstat
}
countersSince() {
  memoryCounters | awk 'NR == FNR { was[$1] = $2; next } { printf "%s%s %d", sep, $1, $2 - was[$1]; sep = ", " }' "$1" -
}

# The main thread's stalls in a log: the program's own watch logs each time its event loop was
# kept from running for 250 ms or more ("app.main_thread_stalled"). How many, and the longest.
stallsIn() {
  grep -o 'app.main_thread_stalled ms=[0-9]* ongoing=false' "$1" | sed 's/.*ms=//; s/ .*//' | sort -n |
    awk '{ n++; longest = $1 } END { printf "%d, the longest %d ms", n, longest }'
}

# How much of the records' documents the page cache holds, in MB: a launch that finds them on the
# disk instead waits for every read.
documentsCached() {
  find "$1" -name '*.json' -print0 | xargs -0 fincore -b -n -o RES,SIZE |
    awk '{ held += $1; all += $2 } END { printf "%.0f of %.0f MB", held / 1048576, all / 1048576 }'
}
# LIBRARY_CACHE=cold drops the library's files from the page cache before each launch, as a launch
# after moving the recordings to a new computer meets them; =warm reads them all first; unset, the
# cache is left as the machine's other work left it.
prepareCache() {
  case "${LIBRARY_CACHE:-}" in
    cold) python3 -c '
import os, sys
def drop(path):
    fd = os.open(path, os.O_RDONLY)
    os.fdatasync(fd)  # only written pages can be dropped
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)
if os.path.isfile(sys.argv[1]): drop(sys.argv[1])
for folder, _, files in os.walk(sys.argv[1]):
    for name in files: drop(os.path.join(folder, name))' "$1" ;;
    warm) find "$1" -type f -print0 | xargs -0 cat >/dev/null ;;
  esac
}

launch() {  # launch COUNT: sets `elapsed`, the seconds from the program's start to every record listed
  local count=$1
  run=$work/run
  rm -rf "$run"
  cp -a "$agreed" "$run"
  subset "$count" "$run/data/tallowmere/Recordings"
  local started ended
  # PERF=1 samples the program through the launch (perf-COUNT.data in WORK_FOLDER), PERF_HZ times a
  # second (999), its stacks recorded as PERF_CALLS says (-g by default).
  local sampler=()
  [ "${PERF:-0}" = 1 ] && sampler=(perf record -q -F "${PERF_HZ:-999}" ${PERF_CALLS--g} -o "$folder/perf-$count.data" --)
  prepareCache "$run/data/tallowmere/Recordings"
  cachedBefore=$(documentsCached "$run/data/tallowmere/Recordings")
  memoryCounters >"$work/counters.before"
  memoryBefore=$(awk '/^(MemFree|Cached|Dirty):/ { printf "%s%s %d MB", sep, $1, $2 / 1024; sep = " " }' /proc/meminfo)
  started=$(date +%s.%N)
  XDG_DATA_HOME="$run/data" XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache" XDG_RUNTIME_DIR="$run/runtime" \
    "${sampler[@]}" taskset -c "$cores" "$build/app/tallowmere" >"$run/program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  rm -f "$work/threads"
  sampleThreads "$pid" "$work/threads" "$started" &
  pids+=($!)
  waitFor 3600 reconciledIn "$run" || fail "the first launch never reconciled"
  ended=$(date +%s.%N)
  counters=$(countersSince "$work/counters.before")
  threads=$(threadsBy "$work/threads" "$(seconds "$started" "$ended")")
  stallsListed=$(stallsIn "$run/program.log")
  threadCPU "$pid"
  # The most memory the program held until then (its peak resident size, in MB of 1,000,000 bytes).
  peakListed=$(awk '/^VmHWM/ { printf "%.0f", $2 * 1024 / 1e6 }' "/proc/$pid/status" 2>/dev/null || echo "?")
  # Asked again for a while: on a busy machine one look may find the display not answering yet.
  waitFor 60 window "$pid" Library || fail "no library window"
  storeBytes=$(packedSize "$run/data/tallowmere/record-store.sqlite" "$run/program.log")
  stallsPacked=$(stallsIn "$run/program.log")
  peakPacked=$(awk '/^VmHWM/ { printf "%.0f", $2 * 1024 / 1e6 }' "/proc/$pid/status" 2>/dev/null || echo "?")
  # What follows the listing (the rows written after it, the merging, the packing), to the second
  # the size was first seen settled.
  afterListing=$(seconds "$ended" "$(date +%s.%N)")
  kill -INT "$pid"
  wait "$pid" 2>/dev/null || true
  elapsed=$(seconds "$started" "$ended")
}

summary() { sort -n | awk '{ v[NR] = $1 } END { printf "%.2f / %.2f / %.2f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A programMedian
for count in $counts; do
  awk -F'\t' -v n="$count" '$1 < n' "$library/lines.tsv" >"$work/lines.tsv"
  programTimes=() anchorTimes=()
  for n in $(seq "$runs"); do
    prepareCache "$work/lines.tsv"
    anchor "$work/lines.tsv"
    a=$elapsed
    launch "$count"
    p=$elapsed
    kb=$(awk "BEGIN { printf \"%.1f\", $storeBytes / 1024 / $count }")
    echo "$count records, run $n: all listed after $p s; anchor $a s; store $kb KB a record once packed" \
      "(anchor's file $(awk "BEGIN { printf \"%.1f\", $anchorBytes / 1024 / $count }") KB a record)" \
      "($(grep -o 'storage.reconciled.*' "$run/program.log" | head -1)); processor time: program $cpuAll s," \
      "its store's thread $cpuStore s, anchor $anchorCPU s; peak memory until listed $peakListed MB, until packed $peakPacked MB; main thread's stalls until listed $stallsListed," \
      "until packed $stallsPacked; packed about $afterListing s after the listing"
    echo "  threads until listed: $threads"
    echo "  machine before: $memoryBefore, the documents in the page cache $cachedBefore; until listed: $counters; load $(cut -d' ' -f1-3 /proc/loadavg)"
    [ "${KEEP_THREADS:-0}" = 1 ] && cp "$work/threads" "$folder/threads-$count-$n.txt"
    programTimes+=("$p")
    anchorTimes+=("$a")
  done
  p=$(printf '%s\n' "${programTimes[@]}" | summary)
  a=$(printf '%s\n' "${anchorTimes[@]}" | summary)
  pm=$(printf '%s\n' "${programTimes[@]}" | median)
  am=$(printf '%s\n' "${anchorTimes[@]}" | median)
  programMedian[$count]=$pm
  echo "$count records: program $p s, anchor $a s (min / median / max); median ratio" \
    "$(awk "BEGIN { printf \"%.2f\", $pm / $am }")x; $(awk "BEGIN { printf \"%.1f\", 1000 * $pm / $count }") ms a record"
done
previous=
for count in $counts; do
  if [ -n "$previous" ]; then
    echo "growth $previous -> $count records: exponent" \
      "$(awk "BEGIN { printf \"%.2f\", log(${programMedian[$count]} / ${programMedian[$previous]}) / log($count / $previous) }")"
  fi
  previous=$count
done
