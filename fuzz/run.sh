#!/bin/bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each fuzzer
# for a number of seconds (default 60): the typed-text fuzzer (keyboard bytes,
# and piped bytes through the headless display), then the results journal
# reader.
#
#   fuzz/run.sh [seconds]
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DUROK_FUZZ=ON -DUROK_SANITIZE=ON -DUROK_BENCH=OFF -DUROK_DIRS="platform;codepage;journal;screen;devices/keys;devices/terminal;devices/dump;testing;editions;pedtest;report" >/dev/null
cmake --build "$build" --target text_fuzz journal_fuzz -j2
corpus="$build/corpus/text"
mkdir -p "$corpus"
# A few typed lines to start from.
printf '\x01\x02\x10Ivanenko\r12\rx\r' >"$corpus/seed-line"
printf '\x05\x05\x05\x1b[A\x1bq\x7f\x7f\x04\x06\r-2147483648 $FF\r' >"$corpus/seed-keys"
# Escape sequences of every kind, from the table the decoder test reads.
awk -F'\t' '!/^#/ && NF >= 3 {print $2}' "$root/screen/tests/data/escape_sequences.tsv" |
  while IFS= read -r bytes; do printf '%b' "ab$bytes"; done >"$corpus/seed-sequences"
# Piped lines: CR LF, a long line edited after its 126th character, UTF-8.
{ printf 'Petrenko\r\n\n'; head -c 300 /dev/zero | tr '\0' 'x'; printf '\x08\x08y\n\xd0\xaf\xd1\x97\x1bok\r\n3'; } >"$corpus/seed-piped"
"$build/bin/text_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 "$corpus"

# The sample journals of the report tests to start from.
journals="$build/corpus/journal"
mkdir -p "$journals"
cp "$root"/report/tests/fixtures/*.csv "$journals/"
"$build/bin/journal_fuzz" -max_total_time="$seconds" -max_len=16384 -timeout=10 "$journals"
