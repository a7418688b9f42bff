#!/usr/bin/env bash
# Runs every end-to-end test N times while another process keeps one core
# busy, and prints how many runs passed: a test that fails now and then under
# load blocks everyone's submissions. A skipped test counts as a failed run.
#
# Usage: tests/e2e/repeat.sh N [PATH/TO/brolteck-memo [PATTERN]]
# (default: build/test/app/brolteck-memo, built by the test preset; PATTERN,
# an extended regular expression, picks the tests whose line below it
# matches: 'ime_test' for the input-method tests alone)
set -euo pipefail

runs=${1:?usage: repeat.sh N [PATH/TO/brolteck-memo [PATTERN]]}
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${2:-$here/../../build/test/app/brolteck-memo}")
[ -x "$program" ] || { echo "no program at $program: build the test preset first"; exit 2; }

tests=(
    "window_test.sh"
    "edit_search_test.sh"
    "failed_save_test.sh"
    "shared_book_test.sh"
    "placement_test.sh"
    "a11y_test.sh"
    "wayland_test.sh"
    "ime_test.sh fcitx5"
    "ime_test.sh ibus"
)
if [ -n "${3:-}" ]; then
    mapfile -t tests < <(printf '%s\n' "${tests[@]}" | grep -E -- "$3")
    [ ${#tests[@]} -gt 0 ] || { echo "no test matches '$3'"; exit 2; }
fi

# The output of each failed test, traced with bash -x, is kept here.
logs=$(mktemp -d /tmp/e2e-repeat.XXXXXX)
yes >/dev/null &
busy=$!
trap 'kill "$busy" 2>/dev/null || true' EXIT

passed=0
start=$SECONDS
for ((run = 1; run <= runs; run++)); do
    ok=1
    for t in "${tests[@]}"; do
        read -r -a args <<<"$t"
        status=0
        log="$logs/run$run-${t// /-}.log"
        bash -x "$here/${args[0]}" "${args[@]:1}" "$program" </dev/null >"$log" 2>&1 || status=$?
        if [ "$status" -ne 0 ]; then
            ok=0
            echo "run $run: $t $([ "$status" -eq 77 ] && echo skipped || echo failed) ($log):"
            grep -E '^(FAILED|SKIPPED)' "$log" | sed 's/^/    /' || true
        else
            rm -f "$log"
        fi
    done
    passed=$((passed + ok))
    echo "run $run: $([ "$ok" -eq 1 ] && echo passed || echo FAILED) ($((SECONDS - start)) s so far)"
done
echo "$passed of $runs runs passed, one core kept busy (${#tests[@]} tests a run, $((SECONDS - start)) s)"
[ "$passed" -lt "$runs" ] || rmdir "$logs"
[ "$passed" -eq "$runs" ]
