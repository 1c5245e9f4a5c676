#!/usr/bin/env bash
# Drives the real program under Xvfb with xdotool: keys, arrows, clicks, Shift for a mark, a
# right-click lock, undo and redo, then the real save dialog. Checks the saved file with the
# command-line companion and a few pixels of a screenshot.
#
#   tests/e2e/real_window.sh build/numquill build/numquill-cli
set -euo pipefail
app=$(realpath "$1")
cli=$(realpath "$2")
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" > /dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
if [ -z "${NUMQUILL_E2E_INNER:-}" ]; then
  # Start again inside a private X server. Without -noreset it resets whenever its last client
  # leaves, as when the program quits before it is started again, and refuses connections while
  # it does.
  export NUMQUILL_E2E_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'kill "$pid" 2> /dev/null || true; rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

# To standard error, so it shows also from inside $(...), with what the program said and which
# windows there were.
fail() {
  {
    echo "FAIL: $*"
    cat "$work"/app*.log 2> /dev/null
    xwininfo -root -tree 2> /dev/null | grep '"' || true
  } >&2
  exit 1
}
# Waits up to 60 s (a loaded machine starts a program slowly) for a visible window whose title
# matches; prints its id.
window() {
  local id deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no window named '$1'"
}
title() { xdotool getwindowname "$win"; }
# Waits until the main window's title is the given text.
expect_title() {
  for _ in $(seq 100); do
    [ "$(title)" = "$1" ] && return
    sleep 0.05
  done
  fail "title is '$(title)', expected '$1'"
}

"$app" > "$work/app.log" 2>&1 &
pid=$!
win=$(window '^Numquill - Entering 0$')
xdotool windowfocus --sync "$win"
eval "$(xdotool getwindowgeometry --shell "$win")"  # WIDTH, HEIGHT of the whole window
menu=$((HEIGHT - 402))
[ "$WIDTH" = 392 ] && [ "$menu" -ge 0 ] || fail "window is ${WIDTH}x$HEIGHT"
# The 9x9 board at start: cells of 41 pixels, offsets 11 and 16 in the client area.
cell() { echo $((11 + ($1 - 1) * 41 + 20)) $((menu + 16 + ($2 - 1) * 41 + 20)); }
click() {
  # shellcheck disable=SC2046
  xdotool mousemove --window "$win" $(cell "$1" "$2") click "$3"
}

xdotool key 5                 # keyboard mode: 5 goes to the cursor cell (1, 1)
expect_title "Numquill - Entering 5"
xdotool key Right 3           # 3 in (2, 1)
expect_title "Numquill - Entering 3"
click 4 4 1                   # a left click enters the current digit: 3 in (4, 4)
click 1 1 3                   # right-click locks the 5
xdotool key Down Down Down Down  # the cursor (at 1, 1 after the click) to (1, 5)
xdotool key shift+7           # Shift marks 7 impossible in (1, 5)
expect_title "Numquill - Entering 7"
sleep 0.05
xdotool key 9                 # 9 in (1, 5); then undone, redone and undone again
expect_title "Numquill - Entering 9"
xdotool key ctrl+z ctrl+y ctrl+z
sleep 0.3

import -window "$win" "$work/shot.png"
# Cursor: red, just inside the cell (1, 5); the locked 5 in (1, 1) is drawn in black.
read -r cx cy <<< "$(cell 1 5)"
px=$(convert "$work/shot.png" -format "%[pixel:p{$((cx - 19)),$((cy - 19))}]" info:)
case "$px" in red | "srgb(255,0,0)") ;; *) fail "cursor pixel is $px" ;; esac
read -r lx ly <<< "$(cell 1 1)"
dark=$(convert "$work/shot.png" -crop "30x30+$((lx - 15))+$((ly - 15))" +repage -fill white \
  +opaque black -format "%[fx:int(w*h*(1-mean)+0.5)]" info:)
[ "$dark" -gt 30 ] || fail "only $dark black pixels in the locked cell"

xdotool key ctrl+s
dialog=$(window 'Save')
xdotool windowfocus --sync "$dialog"
xdotool key ctrl+a
xdotool type --delay 20 "$work/e2e"    # no extension: .sdk is added
xdotool key Return
for _ in $(seq 100); do [ -s "$work/e2e.sdk" ] && break; sleep 0.1; done
[ -s "$work/e2e.sdk" ] || fail "nothing saved"

# The companion reads what the window wrote and writes the same bytes again.
[ "$(stat -c %s "$work/e2e.sdk")" = 895 ] || fail "saved file is not 895 bytes"
expected=$(printf '.%.0s' {1..81})
expected="53${expected:2:28}3${expected:31}"  # 5 and 3 in row 1, 3 in row 4 column 4
[ "$("$cli" convert "$work/e2e.sdk")" = "$expected" ] || fail "board is $("$cli" convert "$work/e2e.sdk")"
"$cli" show -o "$work/again.sdk" "$work/e2e.sdk" > /dev/null
cmp "$work/e2e.sdk" "$work/again.sdk" || fail "the companion writes other bytes"
byte() { od -An -tu1 -j "$1" -N 1 "$work/e2e.sdk" | tr -d ' '; }
# Records of 11 bytes (value, lock, marks 1..9) column by column after a 4-byte header.
[ "$(byte $((4 + 0 * 11 + 1)))" = 1 ] || fail "(1, 1) is not locked"
[ "$(byte $((4 + 4 * 11 + 0)))" = 0 ] || fail "(1, 5) is not empty"
[ "$(byte $((4 + 4 * 11 + 2 + 6)))" = 1 ] || fail "7 is not marked in (1, 5)"
[ "$(byte $((4 + 9 * 11 + 1)))" = 0 ] || fail "(2, 1) is locked"

xdotool windowfocus --sync "$win"
xdotool key ctrl+q
for _ in $(seq 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
! kill -0 "$pid" 2> /dev/null || fail "Ctrl+Q did not end the program"
grep -q '^UseKeyboard=1' "$XDG_CONFIG_HOME/Marrowfen/Numquill.conf" || fail "settings not written"

# Started with the saved file, as a file manager would: the same board comes up.
"$app" "$work/e2e.sdk" > "$work/app2.log" 2>&1 &
pid=$!
win=$(window '^Numquill - Entering 0$')
sleep 0.3
import -window "$win" "$work/reopened.png"
for c in "1 1" "2 1" "4 4"; do
  # shellcheck disable=SC2086
  read -r x y <<< "$(cell $c)"
  crop="30x30+$((x - 15))+$((y - 15))"
  convert "$work/shot.png" -crop "$crop" +repage "$work/a.png"
  convert "$work/reopened.png" -crop "$crop" +repage "$work/b.png"
  diff=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
  [ "$diff" = 0 ] || fail "cell $c looks different after reopening ($diff pixels)"
done

# A changed board asks before it goes: Cancel keeps the window, No lets it close.
xdotool windowfocus --sync "$win"
xdotool key Right 2 Down 2   # the cursor to an empty cell; 2 goes in (a change)
xdotool key ctrl+q
confirm=$(window '^Confirm$')
xdotool windowfocus --sync "$confirm"
xdotool key Escape
for _ in $(seq 20); do xdotool search --onlyvisible --name '^Confirm$' > /dev/null 2>&1 || break; sleep 0.1; done
sleep 0.5
kill -0 "$pid" 2> /dev/null || fail "Cancel on the save question closed the program"
xdotool windowfocus --sync "$win"
xdotool key ctrl+q
confirm=$(window '^Confirm$')
xdotool windowfocus --sync "$confirm"
xdotool key alt+n
for _ in $(seq 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
! kill -0 "$pid" 2> /dev/null || fail "No on the save question did not let the program close"
# A 9-line grid from another program, opened through the Open dialog: into its folder, then
# the file by name, as the puzzle filter lists it.
grid="53..7....|6..195...|.98....6.|8...6...3|4..8.3..1|7...2...6|.6....28.|...419..5|....8..79"
mkdir -p "$work/grids"
{ echo "# from another program"; tr '|' '\n' <<< "$grid"; } > "$work/grids/grid.txt"
"$app" > "$work/app3.log" 2>&1 &
pid=$!
win=$(window '^Numquill - Entering 0$')
xdotool windowfocus --sync "$win"
xdotool key ctrl+o
dialog=$(window '^Open')
xdotool windowfocus --sync "$dialog"
xdotool key ctrl+a
xdotool type --delay 20 "$work/grids/"
xdotool key Return
sleep 0.5
xdotool type --delay 20 "grid.txt"
xdotool key Return
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Open' > /dev/null 2>&1 || break; sleep 0.1; done
xdotool windowfocus --sync "$win"
xdotool key ctrl+s
dialog=$(window 'Save')
xdotool windowfocus --sync "$dialog"
xdotool key ctrl+a
xdotool type --delay 20 "$work/grid"
xdotool key Return
for _ in $(seq 100); do [ -s "$work/grid.sdk" ] && break; sleep 0.1; done
[ "$("$cli" convert "$work/grid.sdk")" = "${grid//|/}" ] || fail "the grid opened as $("$cli" convert "$work/grid.sdk" 2>&1)"
xdotool windowfocus --sync "$win"
xdotool key ctrl+q
for _ in $(seq 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
! kill -0 "$pid" 2> /dev/null || fail "Ctrl+Q did not end the program"
echo "real window: all checks passed"
