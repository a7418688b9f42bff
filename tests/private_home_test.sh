#!/usr/bin/env bash
# Runs a test COMMAND as a user would start it, with HOME at a fresh folder
# and no XDG folders set, and fails when the test wrote anything under that
# home: every test must keep to a home of its own (Qt's file dialog, say,
# rewrites ~/.config/QtProject.conf). The command's own result counts too;
# exit 77 (skipped) passes through.
#
# Usage: private_home_test.sh COMMAND [ARGUMENT...]
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

status=0
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR HOME="$home" \
    "$@" || status=$?
[ $status -eq 0 ] || { echo "FAILED: $* ended with status $status"; exit $status; }
written=$(cd "$home" && find . -mindepth 1 | LC_ALL=C sort)
[ -z "$written" ] || { echo "FAILED: $* wrote into the user's home:"; echo "$written"; exit 1; }
echo "nothing written into the home it was started with"
