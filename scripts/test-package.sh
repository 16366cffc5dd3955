#!/usr/bin/env bash
# The Debian package's install test: unpacks the .deb into a fresh root folder, checks what it
# holds (the programs stripped, the content, the desktop entry, icons, metainfo and man pages, each
# valid) and that this machine has every package it depends on, then runs the unpacked programs
# from a folder outside the checkout: a race picture from `stickdash --screenshot` and a race of
# level 1 from `stickdash-sim --bot smart`.
#   scripts/test-package.sh build/package/stickdash_<version>_<arch>.deb
set -euo pipefail

fail() { echo "test-package: $*" >&2; exit 1; }
[ $# -eq 1 ] && [ -f "$1" ] || fail "usage: scripts/test-package.sh PACKAGE.deb (one file; got: $*)"
deb=$(realpath "$1")
root=$(mktemp -d /tmp/stickdash-package-XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/root"
cd "$root"   # outside the checkout from here on
r=$root/root/usr

for f in bin/stickdash bin/stickdash-sim share/stickdash/settings.json share/stickdash/ads.json \
         share/applications/io.github.stickdash.StickDash.desktop \
         share/metainfo/io.github.stickdash.StickDash.metainfo.xml \
         share/icons/hicolor/48x48/apps/stickdash.png share/icons/hicolor/512x512/apps/stickdash.png \
         share/man/man6/stickdash.6.gz share/man/man6/stickdash-sim.6.gz; do
  [ -s "$r/$f" ] || fail "the package has no /usr/$f"
done
for p in stickdash stickdash-sim; do
  file -b "$r/bin/$p" | grep -q ', stripped' || fail "/usr/bin/$p is not stripped"
  zcat "$r/share/man/man6/$p.6.gz" | grep -qF '\-\-assets' || fail "the man page of $p does not list its flags"
done
desktop-file-validate "$r/share/applications/io.github.stickdash.StickDash.desktop"
appstreamcli validate --no-net --strict "$r/share/metainfo/io.github.stickdash.StickDash.metainfo.xml" >/dev/null \
  || fail "appstreamcli finds fault with the metainfo"

# Every dependency (each "a | b" alternative, with its version) installed here.
depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "the package depends on nothing: dpkg-shlibdeps did not run"
IFS=',' read -ra deps <<< "$depends"
for dep in "${deps[@]}"; do
  ok=0
  IFS='|' read -ra alternatives <<< "$dep"
  for alt in "${alternatives[@]}"; do
    name=$(awk '{print $1}' <<< "$alt")
    want=$(sed -n 's/.*(\(.*\)).*/\1/p' <<< "$alt")
    have=$(dpkg-query -W -f='${db:Status-Status} ${Version}' "$name" 2>/dev/null | awk '$1 == "installed" {print $2; exit}') || true
    [ -n "$have" ] || continue
    if [ -n "$want" ] && ! dpkg --compare-versions "$have" "${want%% *}" "${want#* }"; then continue; fi
    ok=1
    break
  done
  [ "$ok" = 1 ] || fail "the package needs '${dep# }', which this machine does not have"
done

# The unpacked programs, found by nothing but their own place: no content folder named.
run() { env -u STICKDASH_ASSETS -u SD_ASSETS -u DISPLAY SD_AUDIO=silent "$@"; }
run "$r/bin/stickdash-sim" --start 1 --bot smart --script scripts/click_play.jsonl --events --max-seconds 40 \
  --until win_screen,loss_screen > race.jsonl || fail "stickdash-sim --start 1 --bot smart failed"
grep -q '"event":"race_started"' race.jsonl || fail "stickdash-sim: no race started"
grep -q '"event":"win_screen"' race.jsonl || fail "stickdash-sim: the smart bot did not win level 1"
run "$r/bin/stickdash" --screenshot race.png --start 1 --seconds 8 --bot smart --script scripts/click_play.jsonl \
  || fail "stickdash --screenshot failed"
size=$(od -An -tu1 -j16 -N8 race.png | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
[ "$(head -c 8 race.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] && [ "$size" = 540x960 ] \
  || fail "stickdash --screenshot wrote no 540x960 PNG"
echo "test-package: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB) unpacks and plays; depends on: $depends"
