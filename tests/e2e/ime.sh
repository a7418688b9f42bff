# Shared by the end-to-end tests that type through a real Japanese input
# method (sourced after common.sh, once start_xvfb has run): a private D-Bus
# session bus, fcitx5 or ibus with Mozc, all run as an unprivileged user with
# a fresh home, and romaji typed as key events.
#
#   ime_start fcitx5|ibus    starts the bus and the input method; on a machine
#                            where that cannot work it prints the reason and
#                            exits 77 (skipped)
#   ime_run CMD...           runs CMD as that user, in the input method's
#                            environment
#   ime_spawn CMD...         the same in the background (the program under
#                            test); sets ime_spawned to its process id
#   ime_type ROMAJI          types romaji letters as key events
#   ime_wait_preedit TEXT    waits until the program shows the preedit TEXT
#   ime_stop                 ends what ime_start started (also on exit)
#
# Mozc's server quits at once when run as root, and the input method then
# silently stays in direct mode; so as root everything the input method
# touches runs as nobody, and the files the program uses must belong to that
# user (ime_own). Mozc learns from what is committed and reorders its
# candidates: the fresh home per run keeps the first candidates stable.

ime_pids=()

# Runs CMD as the input method's user with its environment.
ime_run() {
    "${ime_env[@]}" "$@"
}

# Starts CMD in the background like ime_run; sets ime_spawned to its id (the
# command's own: setpriv and env replace themselves with it).
ime_spawn() {
    "${ime_env[@]}" "$@" &
    ime_spawned=$!
}

# Gives PATHs to the input method's user.
ime_own() {
    if [ "$(id -u)" -eq 0 ]; then
        chown -R nobody:nogroup "$@"
    fi
}

# Exits 77 with REASON.
ime_skip() {
    echo "SKIPPED: $*"
    exit 77
}

# Is the private bus name NAME owned?
ime_has_name() {
    ime_run dbus-send --bus="$ime_bus" --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

ime_start() {
    ime_framework=$1
    case "$ime_framework" in
        fcitx5)
            ime_name=fcitx
            require_tools dbus-daemon dbus-send setpriv fcitx5
            [ -n "$(find /usr/lib -name fcitx5-mozc.so -print -quit 2>/dev/null)" ] ||
                ime_skip "fcitx5-mozc is not installed"
            ;;
        ibus)
            ime_name=ibus
            require_tools dbus-daemon dbus-send setpriv ibus-daemon ibus
            [ -e /usr/share/ibus/component/mozc.xml ] || ime_skip "ibus-mozc is not installed"
            ;;
        *) fail "unknown input method framework $ime_framework" ;;
    esac
    [ -x /usr/lib/mozc/mozc_server ] || ime_skip "mozc-server is not installed"
    if [ "$(id -u)" -eq 0 ] && ! id nobody >/dev/null 2>&1; then
        ime_skip "no user 'nobody' to run Mozc as (its server refuses to run as root)"
    fi
    trap 'ime_stop; cleanup' EXIT

    ime_home="$work/ime-home"
    ime_bus="unix:path=$work/bus"
    ime_env=()
    if [ "$(id -u)" -eq 0 ]; then
        ime_env=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    ime_env+=(env HOME="$ime_home" XDG_CONFIG_HOME="$ime_home/.config"
        XDG_DATA_HOME="$ime_home/.local/share" XDG_CACHE_HOME="$ime_home/.cache"
        XDG_RUNTIME_DIR="$ime_home/runtime" DBUS_SESSION_BUS_ADDRESS="$ime_bus"
        QT_IM_MODULE="$ime_name" GTK_IM_MODULE="$ime_name" XMODIFIERS="@im=$ime_name")
    mkdir -p "$ime_home/.config" "$ime_home/runtime"
    chmod 700 "$ime_home/runtime"

    # A bus of our own that activates nothing: the input method and the
    # program are the only ones on it.
    cat >"$work/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="false"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF

    case "$ime_framework" in
        fcitx5)
            # Mozc as the only input method, on from the start in every window.
            mkdir -p "$ime_home/.config/fcitx5"
            cat >"$ime_home/.config/fcitx5/profile" <<EOF
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
EOF
            cat >"$ime_home/.config/fcitx5/config" <<EOF
[Behavior]
ActiveByDefault=True
ShareInputState=All
EOF
            ;;
        ibus)
            mkdir -p "$ime_home/.config/mozc"
            # Mozc's own default but for active_on_launch: without it Mozc
            # starts in direct mode; without the engine ibus has no Mozc.
            cat >"$ime_home/.config/mozc/ibus_config.textproto" <<EOF
engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
EOF
            ;;
    esac
    ime_own "$work"

    ime_spawn dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile \
        >"$work/bus.log" 2>&1
    ime_pids+=("$ime_spawned")
    wait_for 20 test -S "$work/bus" || fail "the private D-Bus did not start: $(cat "$work/bus.log")"
    wait_for 20 ime_has_name org.freedesktop.DBus || fail "the private D-Bus does not answer"

    case "$ime_framework" in
        fcitx5)
            # Only what typing Japanese into a Qt window needs; the clipboard
            # add-on would read (and own) the clipboard that tests look at.
            ime_spawn fcitx5 --enable=dbus,dbusfrontend,xcb,keyboard,mozc,classicui \
                --disable=all >"$work/im.log" 2>&1
            ime_pids+=("$ime_spawned")
            wait_for 30 ime_has_name org.fcitx.Fcitx5 ||
                fail "fcitx5 did not start: $(cat "$work/im.log")"
            ;;
        ibus)
            ime_spawn ibus-daemon --panel=disable --emoji-extension=disable --config=disable \
                >"$work/im.log" 2>&1
            ime_pids+=("$ime_spawned")
            wait_for 30 ime_ibus_mozc || fail "ibus did not start with Mozc: $(cat "$work/im.log")"
            ;;
    esac

    # ibus: the preedit texts it sends to the program, for ime_wait_preedit
    # (fcitx5 needs none: it handles calls in order).
    if [ "$ime_framework" = ibus ]; then
        ime_spawn dbus-monitor --address "$(ime_run ibus address)" \
            "type='signal',interface='org.freedesktop.IBus.InputContext',member='UpdatePreeditText'" \
            >"$work/preedit.log" 2>&1
        ime_pids+=("$ime_spawned")
        wait_for 20 test -s "$work/preedit.log" || fail "dbus-monitor did not start"
    fi
}

# Selects Mozc; `ibus engine NAME` exits 1 now and then even when it worked,
# so the engine is read back.
ime_ibus_mozc() {
    ime_run ibus engine mozc-jp >/dev/null 2>&1 || true
    [ "$(ime_run ibus engine 2>/dev/null)" = mozc-jp ]
}

# Ends the bus and the input method, then what they started on their own
# (Mozc's server and renderer, the ibus engine): each process that runs with
# this test's private home.
ime_stop() {
    local p
    for p in "${ime_pids[@]}"; do
        kill "$p" 2>/dev/null || true
    done
    for p in "${ime_pids[@]}"; do
        wait "$p" 2>/dev/null || true
    done
    ime_pids=()
    [ -n "${ime_home:-}" ] || return 0
    for p in /proc/[0-9]*; do
        if grep -qzxF "HOME=$ime_home" "$p/environ" 2>/dev/null; then
            kill "${p#/proc/}" 2>/dev/null || true
        fi
    done
}

# Prints the id of the input context that has the focus, if any.
ime_focused_context() {
    case "$ime_framework" in
        fcitx5)
            ime_run dbus-send --bus="$ime_bus" --print-reply --dest=org.fcitx.Fcitx5 /controller \
                org.fcitx.Fcitx.Controller1.DebugInfo 2>/dev/null |
                sed -n 's/^ *IC \[\([0-9a-f]*\)\] .* focus:1$/\1/p'
            ;;
        ibus)
            ime_run dbus-send --bus="$(ime_run ibus address)" --print-reply \
                --dest=org.freedesktop.IBus /org/freedesktop/IBus \
                org.freedesktop.IBus.CurrentInputContext 2>/dev/null |
                sed -n 's/^ *object path "\(.*\)"$/\1/p'
            ;;
    esac
}

# Waits until a window's input context other than OLD (an id printed by
# ime_focused_context before the window opened) has the focus: keys typed
# before the program's new context reaches the input method go past it.
# Under load fcitx5's Qt plug-in now and then creates the context of a new
# window and never focuses it (as if the user had not clicked into the
# field yet); then the NUDGE keys (Tab shift+Tab, say) move the focus out of
# the field and back, as a user would, which focuses the context.
ime_wait_focus() {
    local old=$1 end=$((SECONDS + 20))
    shift
    until wait_for 2 ime_focus_moved "$old"; do
        [ "$SECONDS" -lt "$end" ] || fail "the input method never got the focus of a new window"
        if [ $# -gt 0 ]; then
            echo "note: the input method missed the focus of a new window; nudged with $*"
            xdotool key "$@"
        fi
    done
}
ime_focus_moved() {
    local now
    now=$(ime_focused_context)
    [ -n "$now" ] && [ "$now" != "$1" ]
}

# Waits until the program has handled the keys sent so far and the input
# method the calls they caused: after a Tab, say, the program moves its input
# context to another widget, and a key typed before the input method has seen
# that move may be lost. The program must own the clipboard (as after
# copy_field): its answer to a clipboard read tells that it has handled the
# X events before; the input method's answer to a call of ours, sent after
# that, tells that it has handled the program's calls.
ime_sync() {
    xclip -o -selection clipboard >/dev/null 2>&1 || fail "the clipboard does not answer"
    ime_focused_context >/dev/null
    xclip -o -selection clipboard >/dev/null 2>&1 || fail "the clipboard does not answer"
}

# Waits until the program shows the preedit TEXT typed last: keys reach the
# input method asynchronously, and a mouse click sent before that would
# overtake them. The program must own the clipboard (as after copy_field):
# its answer to a clipboard read tells that it has handled the X events
# before. fcitx5 handles calls in order: once it has answered one of ours,
# it has handled the program's keys and sent their preedit. ibus hands keys
# on to its engine: there the preedit itself is awaited on its bus.
ime_wait_preedit() {
    xclip -o -selection clipboard >/dev/null 2>&1 || fail "the clipboard does not answer"
    case "$ime_framework" in
        fcitx5) ime_focused_context >/dev/null ;;
        ibus)
            local from=$((${ime_preedit_seen:-0} + 1))
            wait_for 20 sh -c "tail -c +$from '$work/preedit.log' | grep -qF 'string \"$1\"'" ||
                fail "the input method never showed the preedit '$1'"
            ime_preedit_seen=$(stat -c %s "$work/preedit.log")
            ;;
    esac
    xclip -o -selection clipboard >/dev/null 2>&1 || fail "the clipboard does not answer"
}

# Types ROMAJI (letters, '-' for the long vowel mark) as key events, each
# through the input method like a real keyboard's.
ime_type() {
    local keys=() i c
    for ((i = 0; i < ${#1}; i++)); do
        c=${1:i:1}
        case "$c" in
            -) keys+=(minus) ;;
            *) keys+=("$c") ;;
        esac
    done
    xdotool key --delay 30 "${keys[@]}"
}
