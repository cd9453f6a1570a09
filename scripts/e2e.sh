#!/usr/bin/env bash
# End-to-end runs of the real program in a real (virtual) X display: Xvfb, the ergometer
# simulator on a private port folder, a seeded database, input with xdotool, and a
# screenshot of the whole screen (import -window root) at each step.
#
#   bash scripts/e2e.sh [build dir]        (after a build; scripts/test.sh calls it)
#
# Each scenario runs in its own copy of the program's folder under
# <build>/e2e/<scenario>/, which keeps the screenshots and logs as artifacts.
#   TORVAN_E2E_STEP_SECONDS=n   how long one step may wait (default 20)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
bin="$build/bin"
artifacts="$build/e2e"
step_seconds=${TORVAN_E2E_STEP_SECONDS:-20}

for tool in Xvfb xdotool import; do
  command -v "$tool" > /dev/null || { echo "e2e: $tool is missing (scripts/setup-debian.sh installs it)" >&2; exit 1; }
done
for exe in torvan-touch ergosim seeddb; do
  [ -x "$bin/$exe" ] || { echo "e2e: $bin/$exe is not built" >&2; exit 1; }
done

rm -rf "$artifacts"
mkdir -p "$artifacts"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2> /dev/null || true; done
  pids=()
}
trap cleanup EXIT

# A free display number.
display=120
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp > "$artifacts/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X$display" ] || { echo "e2e: Xvfb did not start" >&2; exit 1; }

fail() {
  echo "e2e: FAILED in $scenario: $*" >&2
  [ -n "${dir:-}" ] && [ -f "$dir/app.log" ] && sed 's/^/  app: /' "$dir/app.log" >&2
  exit 1
}

# The whole screen, or the part named by crop (WxH+X+Y: the program's window).
shot() {
  if [ -n "${crop:-}" ]; then
    import -window root -crop "$crop" +repage "$dir/$1.png"
  else
    import -window root "$dir/$1.png"
  fi
}

# Waits until the program's log holds the line.
wait_log() {
  local text=$1
  for _ in $(seq $((step_seconds * 10))); do
    grep -qF -- "$text" "$dir/app.log" 2> /dev/null && return 0
    kill -0 "$app" 2> /dev/null || fail "the program ended while waiting for \"$text\""
    sleep 0.1
  done
  fail "no \"$text\" within ${step_seconds}s"
}

# Waits until the program's log holds the line at least n times.
wait_log_count() {
  local text=$1 count=$2
  for _ in $(seq $((step_seconds * 10))); do
    [ "$(grep -cF -- "$text" "$dir/app.log" 2> /dev/null || true)" -ge "$count" ] && return 0
    kill -0 "$app" 2> /dev/null || fail "the program ended while waiting for \"$text\""
    sleep 0.1
  done
  fail "no \"$text\" $count times within ${step_seconds}s"
}

# The manual tests in the scenario's database; with "samples", the samples of each.
manual_tests() {
  python3 -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
if len(sys.argv) > 2:
    print(" ".join(str(r[0]) for r in db.execute("SELECT length(Data) / 20 FROM Torvan551ManualTests")))
else:
    print(db.execute("SELECT COUNT(*) FROM Torvan551ManualTests").fetchone()[0])' "$dir/db/kyt.s3db" "$@"
}

# Waits until a window with this name is mapped; prints its id.
wait_window() {
  local name=$1 id
  for _ in $(seq $((step_seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "$name" 2> /dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no window \"$name\" within ${step_seconds}s"
}

# A visible top-level window of the program other than the given one (a dialog).
other_window() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$app" 2> /dev/null || true); do
    [ "$id" != "$1" ] && { echo "$id"; return 0; }
  done
  return 0
}

wait_exit() {
  for _ in $(seq $((step_seconds * 10))); do
    kill -0 "$app" 2> /dev/null || { wait "$app"; return $?; }
    sleep 0.1
  done
  fail "the program did not end within ${step_seconds}s"
}

# SIGTERM closes the window as the window system would: the program must end with 0.
terminate_app() {
  kill -TERM "$app"
  local code=0
  wait_exit || code=$?
  [ "$code" = 0 ] || fail "exit code $code after SIGTERM"
}

ini_value() {
  awk -v section="$2" -v key="$3" '
    { sub(/\r$/, "") }
    /^[ \t]*\[/ { s = $0; gsub(/^[ \t]*\[|\][ \t]*$/, "", s); in_section = (tolower(s) == tolower(section)); next }
    in_section && index($0, "=") > 0 {
      k = substr($0, 1, index($0, "=") - 1); gsub(/^[ \t]+|[ \t]+$/, "", k)
      if (tolower(k) == tolower(key)) { print substr($0, index($0, "=") + 1); exit }
    }' "$1"
}

# A scenario's own program folder, simulator and database.
#   setup <name> <resolution> [verbose] [control]
#   (verbose: the simulator logs every command; control: the scenario writes simulator
#   commands, one a line, to file descriptor 9)
setup() {
  scenario=$1
  dir="$artifacts/$scenario"
  mkdir -p "$dir/app" "$dir/ports" "$dir/db"
  cp "$bin/torvan-touch" "$dir/app/"
  cp -r "$bin/Languages" "$dir/app/"
  cp "$bin"/*.num "$bin"/*.bin "$dir/app/" 2> /dev/null || true
  "$bin/seeddb" "$dir/db/kyt.s3db"
  printf '[Settings]\r\nSerialPort=COM1\r\nResolution=%s\r\n[Database]\r\nOptional Path=%s\r\n' \
    "$2" "$dir/db/kyt.s3db" > "$dir/app/Settings.ini"
  local quiet=--quiet input=/dev/null
  [ "${3:-}" = verbose ] && quiet=""
  if [ "${4:-}" = control ]; then
    input="$dir/ergosim.in"
    mkfifo "$input"
  fi
  "$bin/ergosim" --port-dir "$dir/ports" --port COM3 --personality v11 $quiet < "$input" \
    > "$dir/ergosim.log" 2>&1 &
  pids+=($!)
  # Held open for the scenario's commands; the simulator's stdin opens with it.
  [ "${4:-}" = control ] && exec 9> "$input"
  for _ in $(seq 50); do [ -L "$dir/ports/COM3" ] && break; sleep 0.1; done
  [ -L "$dir/ports/COM3" ] || fail "the simulator did not publish COM3"
  export TORVAN_PORT_DIR="$dir/ports"
}

start_app() {
  "$dir/app/torvan-touch" -debug > "$dir/app.log" 2>&1 &
  app=$!
  pids+=("$app")
}

# The program started and its menu shown, with the simulated ergometer found.
start_at_menu() {
  start_app
  wait_log "Main menu shown"
  wait_log "Ergometer QX9 on COM3"
  sleep 0.5
}

# From the menu through the wizard to the page of a manual test for the person created
# last (the places of the controls at 1280 x 800).
open_manual_test_page() {
  xdotool mousemove 270 412 click 1 # AEROBIC TEST
  sleep 1.5
  xdotool mousemove 980 483 click 1 # MANUAL
  sleep 1.5
  xdotool mousemove 700 170 click 1 # the person created last: the settings page
  sleep 1.5
  xdotool mousemove 1210 745 click 1 # proceed: the test page
  sleep 3
}

# Scenario 1: start, the menu with the simulator's model, the settings dialog and its
# cancel, then the system's close (SIGTERM), which writes Settings.ini with the port
# the menu found.
scenario_menu_settings_close() {
  setup menu-settings-close 1
  start_app
  local main_window
  main_window=$(wait_window "Torvan")
  shot 01-splash
  wait_log "Main menu shown"
  wait_log "Ergometer QX9 on COM3"
  sleep 0.5
  shot 02-menu
  # The settings button: centre of the right-hand button at Resolution 1.
  xdotool mousemove 1010 412 click 1
  local settings=""
  for _ in $(seq $((step_seconds * 10))); do
    settings=$(other_window "$main_window")
    [ -n "$settings" ] && break
    # A build without the settings dialog returns at once.
    grep -qF "Settings dialog closed" "$dir/app.log" && break
    sleep 0.1
  done
  if [ -n "$settings" ]; then
    sleep 0.5
    shot 03-settings
    # CANCEL, at the bottom right of the centre of the 1280 x 800 dialog.
    xdotool mousemove 790 735 click 1
    wait_log "Settings dialog closed"
  elif grep -qF "Settings dialog closed" "$dir/app.log"; then
    echo "e2e: $scenario: this build has no settings dialog yet"
  else
    fail "the settings button did nothing"
  fi
  sleep 0.3
  shot 04-menu-again
  terminate_app
  local port
  port=$(ini_value "$dir/app/Settings.ini" Settings SerialPort | tr -d '\r')
  [ "$port" = COM3 ] || fail "Settings.ini has SerialPort=$port, expected COM3"
  cp "$dir/app/Settings.ini" "$dir/Settings-after.ini"
  echo "e2e: $scenario passed"
}

# Scenario 2: the close picture ends the program at once, without writing Settings.ini.
scenario_close_picture() {
  setup close-picture 1
  cp "$dir/app/Settings.ini" "$dir/Settings-before.ini"
  start_at_menu
  shot 01-menu
  # The close picture: 65 x 65 at the top right of the 1280 x 800 window.
  xdotool mousemove 1227 52 click 1
  local code=0
  wait_exit || code=$?
  [ "$code" = 0 ] || fail "exit code $code after the close picture"
  cmp -s "$dir/Settings-before.ini" "$dir/app/Settings.ini" || fail "Settings.ini changed"
  [ ! -e "$dir/app/bugreport.txt" ] || fail "a bug report was written"
  echo "e2e: $scenario passed"
}

# The visible top-level window of the program with this size (a dialog); prints its id.
wait_window_sized() {
  local size=$1 id geometry
  for _ in $(seq $((step_seconds * 10))); do
    for id in $(xdotool search --onlyvisible --classname torvan-touch 2> /dev/null || true); do
      geometry=$(xdotool getwindowgeometry "$id" 2> /dev/null | awk '/Geometry/ { print $2 }')
      [ "$geometry" = "$size" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  fail "no window of $size within ${step_seconds}s"
}

# Clicks at a point of a window (window coordinates).
click_in() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Scenario 3: free training in power mode for 20 s at one resolution: the menu's training
# button, the mode dialog, the target up by three large steps, START, 20 s of training with
# the target on the simulator's line, STOP confirmed (no command follows), home, SIGTERM;
# Settings.ini keeps the mode.
#   scenario_training <resolution> <width> <height>
scenario_training() {
  local res=$1 w=$2 h=$3
  setup "training-${w}x$h" "$res" verbose
  # Remembered: force; the run chooses power.
  printf '[PreviousTraining]\r\nMode=2\r\n' >> "$dir/app/Settings.ini"
  start_app
  local win
  win=$(wait_window "Torvan")
  local position
  position=$(xdotool getwindowgeometry "$win" | awk '/Position/ { split($2, p, ","); print "+" p[1] "+" p[2] }')
  crop="${w}x$h$position"
  wait_log "Main menu shown"
  wait_log "Ergometer QX9 on COM3"
  click_in "$win" $((w / 2)) 412
  wait_log "Training screen shown"
  sleep 2
  shot 01-training-idle
  # The mode button between the images (the page's bottom row; see TTrainerForm).
  local image=110 gap=10 mode=260
  [ "$w" -lt 1200 ] && mode=220
  local wrapper=$(( (w - 4 * image - mode - 4 * gap) / 2 )) row=$((h - 157))
  click_in "$win" $((wrapper + 2 * (image + gap) + mode / 2)) $((row + 55))
  local dialog
  dialog=$(wait_window_sized 641x315)
  sleep 0.5
  shot 02-mode-dialog
  click_in "$dialog" 108 76 # Power [Watt]
  for _ in $(seq 50); do xdotool search --onlyvisible --classname torvan-touch 2> /dev/null | grep -qx "$dialog" || break; sleep 0.1; done
  local plus=$((wrapper + 2 * (image + gap) + mode + gap + image / 2))
  for _ in 1 2 3; do click_in "$win" "$plus" $((row + 55)); sleep 0.2; done
  # START lies on the middle of the chart.
  click_in "$win" $((w / 2)) $((140 + (h - 310) / 2))
  wait_log "Training started in mode 0"
  grep -q 'power 60\\r' "$dir/ergosim.log" || sleep 1
  grep -q 'power 60\\r' "$dir/ergosim.log" || fail "the simulator never got \"power 60\""
  sleep 20
  shot 03-training-20s
  # STOP at the right of the bottom row, then OK in the question.
  local stop=$(( (w - (4 * image + mode + 4 * gap)) / 2 - 2 * gap ))
  [ "$stop" -gt 280 ] && stop=280
  click_in "$win" $((w - gap - stop / 2)) $((h - 85))
  local prompt
  prompt=$(wait_window_sized 633x302)
  sleep 0.5
  shot 04-stop-question
  click_in "$prompt" 232 209
  wait_log "Training stopped"
  sleep 1
  ! grep -q 'power 50\\r' "$dir/ergosim.log" || fail "STOP sent 50 W: training ends with no command"
  shot 05-stopped
  click_in "$win" $((w - 74)) 70
  wait_log "Training screen left"
  sleep 0.5
  shot 06-menu-again
  terminate_app
  local mode_saved
  mode_saved=$(ini_value "$dir/app/Settings.ini" PreviousTraining Mode | tr -d '\r')
  [ "$mode_saved" = 0 ] || fail "Settings.ini has PreviousTraining Mode=$mode_saved, expected 0"
  cp "$dir/app/Settings.ini" "$dir/Settings-after.ini"
  crop=""
  echo "e2e: $scenario passed"
}

# Scenario 4: the settings dialog changes the units and the language (a second language
# file beside the first), the menu comes back in that language, and after SIGTERM
# Settings.ini holds both.
scenario_settings_units_language() {
  setup settings-units-language 1
  sed -e 's|<TrainingBitBtn>TRAINING</TrainingBitBtn>|<TrainingBitBtn>FIXTURE TRAINING</TrainingBitBtn>|' \
    -e 's|<FunctionLabel>Choose what to do</FunctionLabel>|<FunctionLabel>Fixture language: choose</FunctionLabel>|' \
    "$dir/app/Languages/English.xml" > "$dir/app/Languages/Fixture.xml"
  start_at_menu
  xdotool mousemove 1010 412 click 1
  # The dialog fills the 1280 x 800 screen.
  sleep 2
  shot 01-settings
  xdotool mousemove 975 175 click 1 # US units
  xdotool mousemove 770 385 click 1 # the language list
  sleep 0.5
  shot 02-language-list
  xdotool key Down Return
  sleep 0.5
  shot 03-changed
  xdotool mousemove 490 735 click 1 # SAVE
  wait_log "Settings dialog closed"
  sleep 0.5
  shot 04-menu-in-fixture-language
  terminate_app
  local units language
  units=$(ini_value "$dir/app/Settings.ini" Settings Units | tr -d '\r')
  language=$(ini_value "$dir/app/Settings.ini" Settings Language | tr -d '\r')
  # Units=1 is metric, 0 imperial.
  [ "$units" = 0 ] || fail "Settings.ini has Units=$units, expected 0 (US)"
  [ "$language" = Fixture.xml ] || fail "Settings.ini has Language=$language, expected Fixture.xml"
  cp "$dir/app/Settings.ini" "$dir/Settings-after.ini"
  echo "e2e: $scenario passed"
}

# Scenario 5: the road of one test: AEROBIC TEST, the manual protocol, the seeded person
# created last, the settings page, 30 s of a manual test, STOP and its question, the save,
# the analysis and its printed report as a PDF file (TORVAN_REPORT_PDF).
scenario_test_road() {
  setup test-road 1
  # Everything after the menu is reached by the places of the pages' controls at 1280 x 800.
  export TORVAN_REPORT_PDF="$dir/report.pdf"
  start_at_menu
  xdotool mousemove 270 412 click 1 # AEROBIC TEST
  sleep 1.5
  shot 01-protocols
  xdotool mousemove 980 483 click 1 # MANUAL
  sleep 1.5
  shot 02-persons
  xdotool mousemove 700 170 click 1 # the person created last: the settings page
  sleep 1.5
  shot 03-settings
  xdotool mousemove 1210 745 click 1 # proceed: the test page
  sleep 3
  shot 04-test-page
  xdotool mousemove 1120 714 click 1 # START
  sleep 31
  shot 05-test-30s
  xdotool mousemove 1120 714 click 1 # STOP
  sleep 1.5
  shot 06-stop-question
  xdotool mousemove 555 458 click 1 # OK: saved
  sleep 2
  shot 07-analysis-question
  xdotool mousemove 555 458 click 1 # OK: the analysis
  sleep 3
  shot 08-analysis
  xdotool mousemove 1208 193 click 1 # the printer picture
  for _ in $(seq $((step_seconds * 10))); do [ -s "$dir/report.pdf" ] && break; sleep 0.1; done
  [ -s "$dir/report.pdf" ] || fail "no report.pdf after printing"
  sleep 1
  if command -v pdftoppm > /dev/null; then
    pdftoppm -r 60 -png -f 1 -l 1 "$dir/report.pdf" "$dir/09-report"
  fi
  xdotool mousemove 779 726 click 1 # Main menu
  sleep 1.5
  shot 10-menu-again
  unset TORVAN_REPORT_PDF
  local rows
  rows=$(python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM Torvan551ManualTests").fetchone()[0])' "$dir/db/kyt.s3db")
  [ "$rows" = 1 ] || fail "the database holds $rows manual tests, expected 1"
  terminate_app
  echo "e2e: $scenario passed"
}

# Scenario 6: SIGTERM (a service stop, a shutdown) while the PWC safety questionnaire is
# open, which the user can leave only through Continue: the program ends with 0 within a
# few seconds and writes Settings.ini.
scenario_close_in_questionnaire() {
  setup close-in-questionnaire 1
  start_at_menu
  xdotool mousemove 270 412 click 1 # AEROBIC TEST
  sleep 1.5
  xdotool mousemove 640 483 click 1 # PWC
  sleep 1.5
  shot 01-persons
  xdotool mousemove 700 170 click 1 # a person: the settings page opens with the questionnaire
  wait_window_sized 643x693 > /dev/null
  sleep 1
  shot 02-questionnaire
  xdotool key Escape # Escape does not close it
  sleep 0.5
  wait_window_sized 643x693 > /dev/null
  local before
  before=$(stat -c %y "$dir/app/Settings.ini")
  local started=$SECONDS
  terminate_app
  local took=$((SECONDS - started))
  [ "$took" -le 5 ] || fail "the program took ${took}s to end after SIGTERM"
  [ "$(stat -c %y "$dir/app/Settings.ini")" != "$before" ] || fail "Settings.ini was not written"
  local port protocol
  port=$(ini_value "$dir/app/Settings.ini" Settings SerialPort | tr -d '\r')
  protocol=$(ini_value "$dir/app/Settings.ini" PreviousUser Protocol | tr -d '\r')
  [ "$port" = COM3 ] || fail "Settings.ini has SerialPort=$port, expected COM3"
  [ "$protocol" = 4 ] || fail "Settings.ini has PreviousUser Protocol=$protocol, expected 4 (PWC)"
  cp "$dir/app/Settings.ini" "$dir/Settings-after.ini"
  echo "e2e: $scenario passed"
}

# Scenario 7: the ergometer unplugged during a test. A manual test runs 10 s, then the
# simulator drops the line: within 6 s the page says the ergometer does not answer, the
# test is saved with the seconds up to its last answer only, and the analysis question
# says why; Cancel leads back to the menu, and SIGTERM ends the program.
scenario_test_ergometer_gone() {
  setup test-ergometer-gone 1 "" control
  start_at_menu
  open_manual_test_page
  xdotool mousemove 1120 714 click 1 # START
  sleep 10
  shot 01-test-10s
  echo "hangup 0" >&9
  local gone
  gone=$(date +%s.%N)
  wait_log "The ergometer does not answer"
  local took
  took=$(awk -v a="$gone" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  awk -v t="$took" 'BEGIN { exit !(t >= 4 && t <= 6.5) }' || fail "the test ended ${took}s after the line went silent"
  echo "e2e: $scenario: the test ended ${took}s after the line went silent"
  local last
  last=$(grep -o 'test stopped at second [0-9]*' "$dir/app.log" | grep -o '[0-9]*$' | head -1)
  sleep 1
  shot 02-no-answer
  local samples
  for _ in $(seq $((step_seconds * 10))); do
    samples=$(python3 -c 'import sqlite3, sys
r = sqlite3.connect(sys.argv[1]).execute("SELECT length(Data) / 20 FROM Torvan551ManualTests").fetchall()
print(r[0][0] if len(r) == 1 else len(r))' "$dir/db/kyt.s3db")
    [ "$samples" != 0 ] && break
    sleep 0.1
  done
  # Second 0 to the last answered one; about ten seconds had run when the line went.
  [ "$samples" = $((last + 1)) ] || fail "the saved test holds $samples samples, its last answer was second $last"
  [ "$last" -ge 6 ] && [ "$last" -le 12 ] || fail "the last answered second is $last, the line went at about 10"
  xdotool mousemove 691 458 click 1 # Cancel: no analysis, the menu
  sleep 2
  shot 03-menu-again
  terminate_app
  exec 9>&-
  echo "e2e: $scenario passed"
}

# Once the ergometer is back: START (the n-th test started on the page), 6 s, STOP and its
# OK, the analysis question, Cancel to the menu; the database then holds that one test.
run_kept_test_after_return() {
  xdotool mousemove 1120 714 click 1 # START
  wait_log_count "Test started" "$1"
  sleep 6
  xdotool mousemove 1120 714 click 1 # STOP
  sleep 1.5
  xdotool mousemove 555 458 click 1 # OK: saved
  sleep 2
  shot 05-analysis-question
  xdotool mousemove 691 458 click 1 # Cancel: no analysis, the menu
  sleep 2
  local samples
  samples=$(manual_tests samples)
  [[ "$samples" =~ ^[0-9]+$ ]] || fail "expected one stored test, found tests of \"$samples\" samples"
  [ "$samples" -ge 5 ] || fail "the test run after the line came back holds $samples samples"
}

# Scenario 8: the ergometer unplugged on the test page before START. After 5 s of silence
# the page shows no readings; START says no ergometer answers and stores nothing; once
# the line is back, START runs the test, and STOP keeps it.
scenario_test_silent_before_start() {
  setup test-silent-before-start 1 "" control
  start_at_menu
  open_manual_test_page
  shot 01-test-page
  echo "hangup 14000" >&9 # the line comes back 14 s later
  local gone=$SECONDS
  sleep 8
  shot 02-silent
  xdotool mousemove 1120 714 click 1 # START
  wait_log "Test not started: no ergometer answers"
  sleep 1.5
  shot 03-not-started
  grep -qF "Test started" "$dir/app.log" && fail "the test started on a silent ergometer"
  [ "$(manual_tests)" = 0 ] || fail "a test was stored without a measured second"
  xdotool mousemove 641 458 click 1 # the notice's OK
  sleep 1
  # The line back, and a probe to find it.
  while [ $((SECONDS - gone)) -lt 17 ]; do sleep 0.5; done
  shot 04-answers-again
  run_kept_test_after_return 1
  terminate_app
  exec 9>&-
  echo "e2e: $scenario passed"
}

# Scenario 9: START 2 s after the ergometer fell silent, inside the silence limit, so the
# kept device starts the test. The test ends with the notice and keeps nothing, and the
# page is idle: 0 and 0, the probe running. The ergometer comes back at other readings and
# the page shows them; START then runs the test and STOP keeps it.
scenario_test_start_in_silence() {
  setup test-start-in-silence 1 "" control
  echo "readings pulse=128 rpm=60" >&9
  start_at_menu
  open_manual_test_page
  wait_log "Test page shows heart rate 128, pedal rate 60"
  shot 01-test-page
  echo "hangup 10000" >&9 # the line comes back 10 s later
  local gone=$SECONDS
  sleep 2
  xdotool mousemove 1120 714 click 1 # START
  wait_log "Test started"
  wait_log "The ergometer does not answer: test stopped before its first second, nothing kept"
  wait_log "Test page idle, 0 and 0 shown"
  sleep 1.5
  shot 02-notice
  [ "$(manual_tests)" = 0 ] || fail "a test was stored that its ergometer never answered"
  xdotool mousemove 641 458 click 1 # the notice's OK
  sleep 1
  shot 03-idle
  echo "readings pulse=95 rpm=72" >&9
  # The line back at 10 s; the page shows its readings within a few seconds of it.
  while [ $((SECONDS - gone)) -lt 10 ]; do sleep 0.5; done
  local back=$SECONDS
  wait_log "Test page shows heart rate 95, pedal rate 72"
  [ $((SECONDS - back)) -le 5 ] || fail "the page showed the ergometer $((SECONDS - back))s after it came back"
  sleep 1
  shot 04-answers-again
  run_kept_test_after_return 2
  terminate_app
  exec 9>&-
  echo "e2e: $scenario passed"
}

scenario_menu_settings_close
scenario_close_picture
scenario_close_in_questionnaire
scenario_settings_units_language
scenario_test_road
scenario_test_ergometer_gone
scenario_test_silent_before_start
scenario_test_start_in_silence
scenario_training 1 1280 800
scenario_training 0 1024 768
cleanup
echo "e2e: screenshots and logs in $artifacts"
