#!/usr/bin/env bash
# scripts/run.sh's arguments, through its --dry-run (which installs, builds
# and starts nothing): --headless starts the program under xvfb-run, which
# run.sh installs itself; without it and without a display the script says
# to use --headless; other arguments, and all after "--", go to the program,
# the sample memo book when there are none.
#
# Usage: run_script_test.sh PATH/TO/scripts/run.sh
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data
sample=$XDG_DATA_HOME/brolteck-memo/sample-memo.txt
program=build/release/app/brolteck-memo
status=0

# Table: display (- for none), arguments, expected exit status, expected
# output (its last line).
while IFS='|' read -r display args want_status want; do
    read -ra argv <<<"$args"
    want=${want//SAMPLE/$sample}
    got_status=0
    if [ "$display" = - ]; then
        out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$script" --dry-run \
            "${argv[@]}" 2>&1) || got_status=$?
    else
        out=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" bash "$script" \
            --dry-run "${argv[@]}" 2>&1) || got_status=$?
    fi
    got=$(tail -n1 <<<"$out" | sed 's/ *$//')
    if [ "$got_status" != "$want_status" ] || [ "$got" != "$want" ]; then
        echo "FAILED: run.sh --dry-run $args (display $display) ended with $got_status:"
        echo "$out"
        echo "expected $want_status and: $want"
        status=1
    fi
done <<TABLE
-|--headless|0|xvfb-run -a $program SAMPLE
:9|--headless a.txt|0|xvfb-run -a $program a.txt
:9|a.txt b.txt|0|$program a.txt b.txt
:9||0|$program SAMPLE
:9|-- --headless|0|$program --headless
:9|--version|0|$program --version
-||1|    bash scripts/run.sh --headless
-|a.txt|1|    bash scripts/run.sh --headless
TABLE

# The sample memo book was written once, in CP932.
[ "$(iconv -f CP932 -t UTF-8 "$sample" | sed -n 5p)" = "りんご" ] ||
    { echo "FAILED: no sample memo book in CP932 at $sample"; status=1; }
[ $status -eq 0 ] && echo "run.sh's arguments as expected"
exit $status
