#!/usr/bin/env bash
# Fetches Debian's source package of Bullet into a cache folder outside the repository, checks
# every file against the checksums the package's .dsc lists, unpacks it and applies Debian's
# patches. Prints the path of the unpacked tree. Safe to run again: a tree that was fetched and
# checked before is reused without touching the network.
#
#   scripts/fetch-bullet-source.sh [CACHE_DIR]
#
# CACHE_DIR defaults to $SD_CACHE, else $XDG_CACHE_HOME/stickdash, else ~/.cache/stickdash.
# The archive is the one this machine's own Debian package sources name; apt checks the .dsc
# against the archive's signed index, and this script checks the tarballs against the .dsc.
set -euo pipefail

cache="${1:-${SD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/stickdash}}"
pkg=bullet
root="$cache/$pkg"
mkdir -p "$root"
root="$(cd "$root" && pwd)"

say() { echo "fetch-bullet: $*" >&2; }
die() { say "$*"; exit 1; }

# Tree already there and checked: done.
if [ -f "$root/current" ]; then
  tree="$root/$(cat "$root/current")"
  if [ -f "$tree/.sd-verified" ]; then
    echo "$tree"
    exit 0
  fi
fi

command -v apt-get >/dev/null || die "needs apt-get (a Debian machine) to fetch the source package"
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
[ -n "$codename" ] || die "cannot tell the Debian release from /etc/os-release"

# A private apt setup that knows only the source indexes of this machine's Debian archive.
apt_dir="$root/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
sources="$apt_dir/sources.list"
: > "$sources.new"

# deb822 files: every stanza of type deb with the main component, for this release's suites.
add_entry() {  # uri suite signed_by
  local opt=""
  [ -n "$3" ] && opt="[signed-by=$3] "
  echo "deb-src ${opt}$1 $2 main" >> "$sources.new"
}
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  while IFS='|' read -r types uris suites comps signed; do
    [[ " $types " == *" deb "* ]] || continue
    [[ " $comps " == *" main "* ]] || continue
    for uri in $uris; do
      for suite in $suites; do
        case "$suite" in
          "$codename" | "$codename"-updates | "$codename"-security) add_entry "$uri" "$suite" "$signed" ;;
        esac
      done
    done
  done < <(awk '
    function flush() { if (types != "") print types "|" uris "|" suites "|" comps "|" signed; types = uris = suites = comps = signed = "" }
    /^[[:space:]]*$/ { flush(); next }
    /^#/ { next }
    { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
      if (key == "types") types = $0; else if (key == "uris") uris = $0; else if (key == "suites") suites = $0;
      else if (key == "components") comps = $0; else if (key == "signed-by") signed = $0 }
    END { flush() }' "$f")
done
# One-line format.
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  while read -r type rest; do
    [ "$type" = deb ] || continue
    signed=""
    if [[ "$rest" == \[* ]]; then
      opts="${rest%%]*}"
      rest="${rest#*]}"
      [[ "$opts" =~ signed-by=([^ \]]+) ]] && signed="${BASH_REMATCH[1]}"
    fi
    read -r uri suite comps <<< "$rest"
    [[ " $comps " == *" main "* ]] || continue
    case "$suite" in
      "$codename" | "$codename"-updates | "$codename"-security) add_entry "$uri" "$suite" "$signed" ;;
    esac
  done < "$f"
done
sort -u "$sources.new" > "$sources"
rm -f "$sources.new"
[ -s "$sources" ] || die "no Debian archive for '$codename' found in /etc/apt/sources.list{,.d}"

apt_opts=(-o "Dir::Etc::SourceList=$sources" -o "Dir::Etc::SourceParts=-"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::State::status=/var/lib/dpkg/status" -o "APT::Sandbox::User=root")
say "reading the source index of the Debian archive ($codename)"
apt-get -qq "${apt_opts[@]}" update >&2 || die "apt-get update of the source index failed"

download="$root/download"
rm -rf "$download"
mkdir -p "$download"
say "downloading the source package '$pkg'"
(cd "$download" && apt-get -qq "${apt_opts[@]}" source --download-only "$pkg" >&2) ||
  die "apt-get source --download-only $pkg failed"

dsc="$(ls "$download"/*.dsc 2>/dev/null | head -n 1)"
[ -n "$dsc" ] || die "the download holds no .dsc file"

# Every file the .dsc lists under Checksums-Sha256 must be there with that checksum.
listed=0
while read -r sum size name; do
  [ -n "$name" ] || continue
  file="$download/$name"
  [ -f "$file" ] || die "$name, listed in $(basename "$dsc"), was not downloaded"
  [ "$(stat -c %s "$file")" = "$size" ] || die "$name: size differs from $(basename "$dsc") ($size bytes)"
  actual="$(sha256sum "$file" | cut -d' ' -f1)"
  [ "$actual" = "$sum" ] || die "$name: SHA-256 $actual differs from $(basename "$dsc") ($sum)"
  listed=$((listed + 1))
done < <(awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print }' "$dsc")
[ "$listed" -gt 0 ] || die "$(basename "$dsc") lists no Checksums-Sha256"
say "$(basename "$dsc"): $listed files match their SHA-256 checksums"

version="$(awk '/^Version:/ { print $2; exit }' "$dsc")"
name="$pkg-$version"
tree="$root/$name"
rm -rf "$tree" "$tree.tmp"
mkdir -p "$tree.tmp"
orig="$(ls "$download"/*.orig.tar.* | head -n 1)"
tar -xf "$orig" -C "$tree.tmp" --strip-components=1
debian="$(ls "$download"/*.debian.tar.* 2>/dev/null | head -n 1 || true)"
if [ -n "$debian" ]; then
  tar -xf "$debian" -C "$tree.tmp"
  if [ -f "$tree.tmp/debian/patches/series" ]; then
    while read -r patch _; do
      case "$patch" in "" | \#*) continue ;; esac
      patch -s -p1 -d "$tree.tmp" < "$tree.tmp/debian/patches/$patch" || die "Debian patch $patch does not apply"
    done < "$tree.tmp/debian/patches/series"
  fi
fi
cp "$dsc" "$tree.tmp/.sd-dsc"
touch "$tree.tmp/.sd-verified"
mv "$tree.tmp" "$tree"
echo "$name" > "$root/current"
say "unpacked $name in $tree"
echo "$tree"
