#!/usr/bin/env bash
# The Debian package, built by CPack from this build tree, as a user gets it: its control data,
# lintian without errors, then installed with dpkg into a throw-away root (dpkg --root, an
# empty package database of its own, the libraries taken from this system), where every
# program must run headless and give the same snapshots as the build tree's, every manual page
# must render without warnings and run its examples, and every desktop entry and icon must be
# in place.
#   package_test.sh BUILD_DIR SCRATCH_DIR VERSION
set -uo pipefail
build=$(cd "$1" && pwd)
scratch=$2
version=$3
programs="integrator_loop relay_loop deadtime_loop gain_loop vga_boxes vga_scroll dac_ramp vehicles"
sizes="16 22 24 32 48 64 128 256"

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps lintian man desktop-file-validate gzip; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (tools/setup.sh installs it)"
    exit 77
  fi
done
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v fakeroot >/dev/null; then
    echo "skipped: dpkg needs root or fakeroot"
    exit 77
  fi
  as_root=(fakeroot)
fi

rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The package.
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  exit 1
fi
deb=$(ls "$scratch"/pkg/*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = pcloops ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libpng16-16; do
  [[ "$depends" == *"$lib "* ]] || fail "Depends lacks $lib: $depends"
done
window=
if [ -f "$build/lib/pcloops/modules/pcloops_window.so" ]; then
  window=/usr/lib/pcloops/modules/pcloops_window.so
  # SDL2 is the window module's dependency, not the programs'.
  [[ "$depends" == *"libsdl2-2.0-0 "* ]] || fail "Depends lacks libsdl2-2.0-0: $depends"
fi
if ! lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1; then
  fail "lintian reports errors"
  cat "$scratch/lintian.log" >&2
fi
# Every program and the window module are linked with BIND_NOW and RELRO (lintian's notes on
# them are only informational, so they are asked for by name).
hardening=$(lintian --tags hardening-no-bindnow,hardening-no-relro "$deb" 2>&1 | grep '^[EWI]:')
[ -z "$hardening" ] || fail "linked without BIND_NOW or RELRO: $hardening"

# Installed into a root of its own.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
if ! "${as_root[@]}" dpkg --root="$root" --log=/dev/null --force-depends --force-not-root \
    --no-triggers -i "$deb" >"$scratch/dpkg.log" 2>&1; then
  cat "$scratch/dpkg.log" >&2
  exit 1
fi
listed=$(dpkg --root="$root" -L pcloops)
[ "$(dpkg --root="$root" -s pcloops | sed -n 's/^Status: //p')" = "install ok installed" ] ||
  fail "dpkg does not see pcloops installed"

# A PNG's width and height from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }

declare -A keys=(
  [integrator_loop]='0.1{Enter}20{Enter}1{Enter}sn{snap:a.png}{F4}{snap:b.png}e'
  [relay_loop]='0.01{Enter}10{Enter}1{Enter}rn{snap:a.png}{F6}{snap:b.png}e'
  [deadtime_loop]='0.1{Enter}40{Enter}1{Enter}ij{snap:a.png}{F3}{snap:b.png}e'
  [gain_loop]='0.5{Enter}10{Enter}1{Enter}sn{snap:a.png}{F3}{snap:b.png}e'
  [vga_boxes]='{frames:120}{shot:a.png}{frames:200}{shot:b.png}x'
  [vga_scroll]='{snap:a.png}x{snap:b.png}y'
  [dac_ramp]='{snap:a.png}x{snap:b.png}yz'
  [vehicles]='{snap:a.txt}x'
)
for p in $programs; do
  installed=$root/usr/bin/$p
  for path in /usr/bin/$p /usr/share/man/man6/$p.6.gz /usr/share/applications/$p.desktop; do
    grep -qx "$path" <<<"$listed" || fail "$path is not in the package's file list"
  done
  [ -x "$installed" ] || { fail "$installed is not installed"; continue; }

  out=$("$installed" --version)
  [ "$out" = "$p (pcloops) $version" ] || fail "$p --version says '$out'"
  if [ -n "$window" ]; then
    # The installed program finds the installed window module: on a display that no X server
    # serves, the refusal is the module's own.
    err=$(env -u WAYLAND_DISPLAY DISPLAY=:9997 "$installed" </dev/null 2>&1 >/dev/null)
    [[ "$err" == *"cannot open a window on DISPLAY=:9997"* ]] ||
      fail "installed $p does not load its window module: $err"
  fi

  # The installed program draws what the build tree's draws.
  for where in installed built; do
    mkdir -p "$scratch/run/$p/$where"
  done
  (cd "$scratch/run/$p/installed" && "$installed" --headless --keys "${keys[$p]}") ||
    fail "installed $p --headless exits $?"
  (cd "$scratch/run/$p/built" && "$build/bin/$p" --headless --keys "${keys[$p]}") ||
    fail "built $p --headless exits $?"
  for f in $(cd "$scratch/run/$p/built" && ls); do
    cmp -s "$scratch/run/$p/built/$f" "$scratch/run/$p/installed/$f" ||
      fail "$p: snapshot $f of the installed program differs"
  done

  # The manual page renders without warnings, and its examples run as written.
  page=$root/usr/share/man/man6/$p.6.gz
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $p: $warnings"
  MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^EXIT STATUS" || fail "man $p has no EXIT STATUS"
  examples=$scratch/examples/$p
  mkdir -p "$examples"
  lines=$(gzip -dc "$page" | sed -n '/^\.EX$/,/^\.EE$/p' | grep -v '^\.E[XE]$' |
            sed 's/\\-/-/g; s/\\\\/\\/g')
  [ -n "$lines" ] || fail "man $p has no examples"
  while IFS= read -r line; do
    (cd "$examples" && PATH="$root/usr/bin:$PATH" eval "$line") >/dev/null 2>"$examples/err" ||
      fail "man $p example '$line': $(cat "$examples/err")"
  done <<<"$lines"
  for f in $(grep -ohE '\{(snap|shot):[^}]*\}|--final-snap [^ ]+' <<<"$lines" |
               sed -E 's/^\{(snap|shot)://; s/\}$//; s/^--final-snap //'); do
    [ -s "$examples/$f" ] || fail "man $p example left no $f"
  done

  # The desktop entry starts the program and names its icon, drawn in every size.
  entry=$root/usr/share/applications/$p.desktop
  desktop-file-validate "$entry" | grep -v ': hint: ' | grep . && fail "$entry is not valid"
  grep -qx "Exec=$p" "$entry" || fail "$entry does not start $p"
  grep -qx "Icon=$p" "$entry" || fail "$entry does not name the icon $p"
  for s in $sizes; do
    icon=$root/usr/share/icons/hicolor/${s}x$s/apps/$p.png
    [ -f "$icon" ] || { fail "no icon $icon"; continue; }
    [ "$(png_size "$icon")" = "${s}x$s" ] || fail "$icon is $(png_size "$icon")"
  done
done
for path in /usr/share/doc/pcloops/copyright /usr/share/doc/pcloops/changelog.gz $window; do
  grep -qx "$path" <<<"$listed" || fail "$path is not in the package's file list"
done

[ "$failures" -eq 0 ] && echo "package $(basename "$deb"): installed and checked"
[ "$failures" -eq 0 ]
