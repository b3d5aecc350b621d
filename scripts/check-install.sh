#!/usr/bin/env bash
# Installs a build tree into a temporary prefix with `cmake --install`, as a
# packager does, and checks what lands there: exactly the standard layout,
# the installed `vela-blocks --version`, the installed bundle loaded through
# the host library (its factory written out again must give the
# moduleinfo.json installed beside it), the desktop entry, icon and man page,
# and the menu entry's command, which must start the installed program on
# the installed bundle with nothing in ~/.vst3, in a window of the class the
# entry names. Needs an X display.
# Usage: check-install.sh BUILD_DIR VERSION MODULEINFO_TOOL
set -euo pipefail
build=$(realpath "$1")
version=$2
moduleinfo=$3

tmp=$(mktemp -d)
host_pid=
cleanup() {
  [ -z "$host_pid" ] || kill -KILL "$host_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }

bundle=lib/vst3/vela.blocks.vst3
expected="$bundle/Contents/Resources/moduleinfo.json
$bundle/Contents/x86_64-linux/vela.blocks.so
bin/vela-blocks
share/applications/vela-blocks.desktop
share/icons/hicolor/scalable/apps/vela-blocks.svg
share/man/man1/vela-blocks.1.gz"
installed=$(cd "$prefix" && find . -type f -printf '%P\n' | sort)
[ "$installed" = "$(sort <<<"$expected")" ] || fail "installed files are
$installed
expected
$expected"
[ -x "$prefix/bin/vela-blocks" ] || fail "bin/vela-blocks is not executable"

got=$("$prefix/bin/vela-blocks" --version)
[ "$got" = "vela-blocks $version" ] || fail "--version says '$got', expected 'vela-blocks $version'"

"$moduleinfo" "$prefix/$bundle" "$tmp/moduleinfo.json" || fail "the host library cannot load the installed bundle"
cmp -s "$tmp/moduleinfo.json" "$prefix/$bundle/Contents/Resources/moduleinfo.json" ||
  fail "the installed bundle's factory does not match its moduleinfo.json"

entry=$prefix/share/applications/vela-blocks.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon named '$icon' installed"
xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" || fail "the icon is not well-formed SVG"

# Every option --help lists is in the man page.
man=$(gzip -dc "$prefix/share/man/man1/vela-blocks.1.gz" | sed 's/\\-/-/g')
grep -q "^\.TH VELA-BLOCKS 1 .*vela-blocks $version" <<<"$man" || fail "the man page's title lacks the version"
for option in $("$prefix/bin/vela-blocks" --help | grep -oE '^ +(-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
  grep -qF -- "$option" <<<"$man" || fail "the man page lacks $option"
done

# The man page's EDITOR section lists the README's table of the editor's
# mouse actions and keys, row for row: each .TP tag (font changes and the
# arrow and minus escapes read as the README writes them) with the one line
# after it, against each row's two cells.
readme_rows=$(awk -F' *[|] *' '/^[|] Input [|] What it does [|]$/ { table = 1; next }
  table && !/^[|]/ { exit }
  table && !/^[|]-/ { print $2 " | " $3 }' "$(dirname "$0")/../README.md")
[ -n "$readme_rows" ] || fail "the README has no table of the editor's inputs"
man_rows=$(awk '/^\.SH/ { inside = ($2 == "EDITOR"); next }
  inside && /^\.TP/ { tag = 1; next }
  inside && tag == 1 { key = $0; tag = 2; next }
  inside && tag == 2 { print key " | " $0; tag = 0 }' <<<"$man" |
  sed -e 's/\\f[BIRP]//g' -e 's/\\(<-/←/g' -e 's/\\(->/→/g' -e 's/\\(ua/↑/g' -e 's/\\(da/↓/g' -e 's/\\(mi/−/g')
[ "$man_rows" = "$readme_rows" ] || fail "the man page's EDITOR section and the README's input table differ:
$(diff <(echo "$readme_rows") <(echo "$man_rows") | sed -n 's/^[<>]/&/p')
(< README, > man page)"

# The menu entry's command, found on PATH in the prefix, with an empty home
# and no JACK server: the editor's window opens and the installed module is
# the one mapped.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
mkdir -p "$tmp/home"
read -ra command <<<"$exec_line"
PATH="$prefix/bin:$PATH" HOME="$tmp/home" JACK_DEFAULT_SERVER="vela-no-server-$$" \
  "${command[@]}" >"$tmp/out.log" 2>"$tmp/err.log" &
host_pid=$!
timeout 20 xdotool search --sync --onlyvisible --pid "$host_pid" --name '^vela\.blocks$' >/dev/null ||
  { cat "$tmp/err.log"; fail "'$exec_line' opened no window"; }
# A desktop finds the entry (and its icon) for the window by the window's class.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wm_class" ] || fail "the desktop entry names no StartupWMClass"
for by in --class --classname; do
  timeout 5 xdotool search --sync --pid "$host_pid" "$by" "^$wm_class\$" >/dev/null ||
    fail "the window's WM_CLASS does not match $by $wm_class, the desktop entry's StartupWMClass"
done
grep -qF "$prefix/$bundle/Contents/x86_64-linux/vela.blocks.so" "/proc/$host_pid/maps" ||
  fail "'$exec_line' did not load the installed bundle"
kill -TERM "$host_pid"
status=0
wait "$host_pid" || status=$?
host_pid=
[ "$status" -eq 0 ] || { cat "$tmp/err.log"; fail "'$exec_line' ended with status $status on SIGTERM"; }
echo "PASS: installed into a prefix as lib/vst3, bin, share; '$exec_line' plays the installed bundle"
