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
#   ime_wait_window          waits until the program's (main) window has its
#                            input context, after the window has the focus
#   ime_mark                 notes the input method's view of the focus,
#                            before keys that move the focus
#   ime_wait_field KIND WHERE  waits until the input method serves the field
#                            that is to receive the next keys: KIND line or
#                            text (a multi-line one), WHERE main (the window)
#                            or dialog (a window opened over it)
#   ime_sync                 waits until the program has handled every key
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
    # (fcitx5 needs none: it handles calls in order), and the program's calls
    # that give its input context the focus, for ime_wait_field. Before any
    # program runs, the focused context is ibus's own, which stands in while
    # no program's has the focus.
    if [ "$ime_framework" = ibus ]; then
        ime_spawn dbus-monitor --address "$(ime_run ibus address)" \
            "type='signal',interface='org.freedesktop.IBus.InputContext',member='UpdatePreeditText'" \
            "type='method_call',interface='org.freedesktop.IBus.InputContext',member='FocusIn'" \
            >"$work/ibus.log" 2>&1
        ime_pids+=("$ime_spawned")
        wait_for 20 test -s "$work/ibus.log" || fail "dbus-monitor did not start"
        ime_ibus_own=$(ime_focused_context)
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

# fcitx5: one line per input context, "ID CAPABILITIES FOCUS": the
# capabilities in hex, 0 until the program's plug-in has taken the context
# into use; its Qt plug-in gives each window a context of its own, and sets
# in it what the focused widget is (multi-line, or taking no input at all).
ime_fcitx5_contexts() {
    ime_run dbus-send --bus="$ime_bus" --print-reply --dest=org.fcitx.Fcitx5 /controller \
        org.fcitx.Fcitx.Controller1.DebugInfo 2>/dev/null |
        sed -n 's/^ *IC \[\([0-9a-f]*\)\] .* cap:\([0-9a-f]*\) focus:\([01]\)$/\1 \2 \3/p'
}
# Capabilities set by fcitx5's Qt plug-in.
ime_cap_multiline=$((1 << 35))
ime_cap_disable=$((1 << 40))

# Waits until the program's window, which has the focus, has its input
# context in use (fcitx5: the window's own; ibus has one per program, made at
# its start) and notes it: a key typed before a window's context is in use
# goes past the input method.
ime_wait_window() {
    [ "$ime_framework" = fcitx5 ] || return 0
    wait_for 30 ime_one_context ||
        fail "the program's window never had an input context in use: $(ime_state)"
    ime_window_context=$(ime_fcitx5_contexts | awk '$2 != "0" { print $1 }')
}
ime_one_context() {
    [ "$(ime_fcitx5_contexts | awk '$2 != "0"' | wc -l)" -eq 1 ]
}

# Notes the input contexts there are (fcitx5) or how often the program's
# has been given the focus (ibus), before the keys whose focus move
# ime_wait_field waits for.
ime_mark() {
    case "$ime_framework" in
        fcitx5) ime_marked_contexts=$(ime_fcitx5_contexts | awk '{ print $1 }') ;;
        ibus) ime_focus_ins=$(grep -c 'member=FocusIn$' "$work/ibus.log" || true) ;;
    esac
}

# Waits until the input method serves the field the next keys are for: the
# keys that moved the focus there (opened a dialog, Tab) may still be on
# their way through the program and the input method, and a key typed
# before the input method sees the move goes to the field left, or past the
# input method. fcitx5 tells which window's context the focused widget is in
# and what kind of widget it is: KIND line or text (multi-line), WHERE main
# (the context noted by ime_wait_window) or dialog (another: a window opened
# over it). A dialog's context that is new since ime_mark need not have the
# focus yet (the first key gives it the focus); one that was there before
# (the dialog shown again, or another one left) must have it. ibus has one
# context for the whole program
# and knows nothing of its widgets: there the program must have given it the
# focus anew since ime_mark, and still hold it.
ime_wait_field() {
    wait_for 20 ime_serves_field "$1" "$2" ||
        fail "the input method never served a $1 field in the $2 window: $(ime_state)"
}
ime_serves_field() {
    local kind=$1 where=$2 id cap focus flags
    if [ "$ime_framework" = ibus ]; then
        [ "$(grep -c 'member=FocusIn$' "$work/ibus.log")" -gt "${ime_focus_ins:-0}" ] &&
            [ "$(ime_focused_context)" != "$ime_ibus_own" ]
        return
    fi
    while read -r id cap focus; do
        [ "$cap" != 0 ] || continue
        if [ "$where" = main ]; then
            [ "$id" = "$ime_window_context" ] || continue
        else
            [ "$id" != "$ime_window_context" ] || continue
            [ "$focus" = 1 ] || ! grep -qx "$id" <<<"${ime_marked_contexts:-}" || continue
        fi
        flags=$((16#$cap))
        ((flags & ime_cap_disable)) && continue
        if [ "$kind" = text ]; then
            ((flags & ime_cap_multiline)) || continue
        else
            ((flags & ime_cap_multiline)) && continue
        fi
        return 0
    done < <(ime_fcitx5_contexts)
    return 1
}
ime_state() {
    case "$ime_framework" in
        fcitx5) echo "window context ${ime_window_context:-none}; contexts:" $(ime_fcitx5_contexts) ;;
        ibus) echo "focused context '$(ime_focused_context)', ibus's own '$ime_ibus_own'" ;;
    esac
}

# Waits until the program has handled the keys sent so far, those the input
# method hands back included: a key it does not take (End, Tab) goes to it
# and back before the program acts on it, and a key typed meanwhile that
# the input method takes may overtake it. The program must own the clipboard
# (as after copy_field): its answer to a clipboard read tells that it has
# handled the X events before; the input method's answer to a call of ours,
# sent after that, that it has handled the program's calls and sent back the
# keys; the program's answer to a second read, that the keys came back
# before any key typed next. Where the focus moves, ime_wait_field sees the
# move itself.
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
            wait_for 20 sh -c "tail -c +$from '$work/ibus.log' | grep -qF 'string \"$1\"'" ||
                fail "the input method never showed the preedit '$1'"
            ime_preedit_seen=$(stat -c %s "$work/ibus.log")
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
