#!/bin/bash
# Runs a command on the display in $DISPLAY under a reparenting window
# manager (Debian's openbox), as on a desktop: windows get frames and title
# bars, the focus moves on a click and to each new window, and a window's
# size and stacking are the manager's to grant. The manager starts first and
# the command only once it manages the screen (it names its check window in
# _NET_SUPPORTING_WM_CHECK on the root); it is stopped when the command ends.
#
# Where openbox is missing the command runs with no window manager, and says
# so: the tests that need one then frame the windows they look at themselves.
#
#   x11wm.sh <program> [<argument>...]
set -u
if ! command -v openbox >/dev/null || ! command -v xprop >/dev/null; then
    echo "x11wm.sh: openbox or xprop is not installed; $1 runs without a window manager" >&2
    exec "$@"
fi
# Its own settings folder: none of the user's menus, themes or autostart.
config=$(mktemp -d /tmp/x11wm-XXXXXX)
XDG_CONFIG_HOME=$config XDG_CONFIG_DIRS=/etc/xdg openbox --sm-disable >"$config/log" 2>&1 &
wm=$!
managed=0
for _ in $(seq 200); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        managed=1
        break
    fi
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
done
if [ "$managed" = 0 ]; then
    echo "x11wm.sh: openbox did not start; $1 runs without a window manager" >&2
    cat "$config/log" >&2
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    rm -rf "$config"
    exec "$@"
fi
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
rm -rf "$config"
exit $status
