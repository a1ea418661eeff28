#!/usr/bin/env bash
# The window's placement under a real window manager: the program is started ten times on a
# virtual screen with openbox, closed each time as a user closes it (Alt+F4, which the window
# manager turns into a close request), and must come back exactly where it was, its title bar
# on the screen. Offscreen tests cannot show this: only a window manager puts a frame around
# the window and moves the client area by the title bar's height.
# Usage: placement-under-wm.sh PROGRAM
# Exit 77 (skipped) when Xvfb, openbox, xdotool or the X11 utilities are missing.
set -uo pipefail
program=$1
runs=${RUNS:-10}

for tool in Xvfb openbox xdotool xwininfo xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

tmp=$(mktemp -d)
pids=()
cleanup() {
  for ((k = ${#pids[@]} - 1; k >= 0; k--)); do kill "${pids[k]}" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Polls Command until it succeeds, at most Seconds long.
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# A display number no other server uses: the server picks it and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
wait_for 20 test -s "$tmp/display" || { cat "$tmp/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n1 "$tmp/display")"

# A home of its own: no stored placement at the first start, no settings of the user touched.
mkdir -p "$tmp/home" "$tmp/config" "$tmp/data" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_RUNTIME_DIR=$tmp/runtime
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_STYLE_OVERRIDE
if locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8
fi

# Openbox with its defaults, Alt+F4 closing the active window as on most desktops.
cat >"$tmp/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
</openbox_config>
EOF
openbox --sm-disable --config-file "$tmp/rc.xml" >"$tmp/openbox.log" 2>&1 &
pids+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 20 wm_running || { cat "$tmp/openbox.log"; fail "openbox did not start"; }

# Client area's corner and size, and the frame's corner: "x y w h fx fy".
placement_of() {
  local id=$1 info x y w h extents
  info=$(xwininfo -id "$id" 2>/dev/null) || return 1
  x=$(sed -n 's/.*Absolute upper-left X: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *\(-\?[0-9]*\).*/\1/p' <<<"$info")
  w=$(sed -n 's/.*Width: *\([0-9]*\).*/\1/p' <<<"$info")
  h=$(sed -n 's/.*Height: *\([0-9]*\).*/\1/p' <<<"$info")
  # left, right, top, bottom
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
  [[ -n $x && -n $y && -n $extents ]] || return 1
  IFS=, read -r el _ et _ <<<"$extents"
  echo "$x $y $w $h $((x - el)) $((y - et))"
}

positions=()
for ((run = 1; run <= runs; run++)); do
  # Started directly, so its process id is the one its window names; every wait below has
  # a limit, and the clean-up ends it whatever happens.
  "$program" >"$tmp/run$run.log" 2>&1 &
  pid=$!
  pids+=($pid)
  window_of() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1; }
  has_window() { [[ -n $(window_of) ]]; }
  wait_for 30 has_window || { cat "$tmp/run$run.log"; fail "run $run: no window"; }
  id=$(window_of)
  # The placement is restored once the window is shown; the position counts once it has
  # stood still for half a second.
  last="" steady=0
  for ((poll = 0; poll < 100 && steady < 5; poll++)); do
    now=$(placement_of "$id") || now=""
    if [[ -n $now && $now == "$last" ]]; then steady=$((steady + 1)); else steady=0; fi
    last=$now
    sleep 0.1
  done
  ((steady >= 5)) || fail "run $run: the window did not settle ($last)"
  read -r x y w h fx fy <<<"$last"
  echo "run $run: client $x,$y ${w}x$h, frame corner $fx,$fy"
  ((fx >= 0 && fy >= 0)) || fail "run $run: the title bar left the screen (frame at $fx,$fy)"
  ((x + w <= 1366 && y + h <= 768)) || fail "run $run: the window reaches beyond the screen"
  positions+=("$x $y $w $h")

  timeout 10 xdotool windowactivate --sync "$id" >/dev/null 2>&1 || fail "run $run: the window cannot be activated"
  xdotool key --clearmodifiers alt+F4
  gone() { ! kill -0 "$pid" 2>/dev/null; }
  wait_for 30 gone || { cat "$tmp/run$run.log"; fail "run $run: the window did not close on Alt+F4"; }
  wait "$pid"
  status=$?
  ((status == 0)) || { cat "$tmp/run$run.log"; fail "run $run: the program ended with status $status"; }
  if ((run == 1)); then
    grep -q '^Left=' "$XDG_CONFIG_HOME/Tarnel/Zolvane/$(basename "$program").ini" ||
      fail "the close stored no placement"
  fi
done

for ((run = 2; run <= runs; run++)); do
  [[ ${positions[run - 1]} == "${positions[0]}" ]] ||
    fail "run $run opened at ${positions[run - 1]}, the first at ${positions[0]}"
done
echo "OK: $runs starts, same place every time"
