#!/usr/bin/env bash
# package_test.sh <build folder> <application id> <program name> <version>
# Installs the build into a temporary prefix and checks what lands there with the desktop's own
# validators, then builds the Debian package, reads its control data and installs it into a
# throwaway dpkg root.
set -euo pipefail
build=$1 app_id=$2 program=$3 version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/$program" ] || fail "the program is not installed as bin/$program"

desktop="$prefix/share/applications/$app_id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry does not name the icon $app_id"
grep -qx "StartupWMClass=$app_id" "$desktop" || fail "the desktop entry does not name the window class $app_id"
grep -qx "Exec=$program" "$desktop" || fail "the desktop entry does not start $program"

metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"

icons="$prefix/share/icons/hicolor"
for side in 16 22 24 32 48 64 128 256 512; do
  png="$icons/${side}x${side}/apps/$app_id.png"
  [ -f "$png" ] || fail "no ${side}x${side} icon"
  drawn=$(identify -format "%wx%h" "$png")
  [ "$drawn" = "${side}x${side}" ] || fail "the ${side}x${side} icon is $drawn"
done
[ -f "$icons/scalable/apps/$app_id.svg" ] || fail "no scalable icon"

# The package, made from the same install rules.
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
deb=$(ls "$work"/package/*.deb)
info=$(dpkg-deb -I "$deb")
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zoraradod ] || fail "package name is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version is $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture is $(field Architecture)"
# The libraries the program links, found by dpkg-shlibdeps, with their minimum versions.
for dependency in libwebkit2gtk-4.1-0 libgtk-3-0 libsoup-3.0-0 libcurl4 libsodium23 libarchive13; do
  field Depends | tr ',' '\n' | grep -q "^ *$dependency " \
    || fail "the package does not depend on $dependency: $info"
done
listing=$(dpkg-deb -c "$deb")
for file in "./usr/bin/$program" "./usr/share/applications/$app_id.desktop" \
  "./usr/share/metainfo/$app_id.metainfo.xml" "./usr/share/icons/hicolor/48x48/apps/$app_id.png"; do
  grep -q " $file\$" <<<"$listing" || fail "the package lacks $file"
done

# Installed by dpkg into a root of its own; the libraries come from the machine, not that root.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1 \
  || { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package"; }
dpkg --root="$root" -s zoraradod | grep -q "^Status: install ok installed" \
  || fail "dpkg does not record the package as installed"
[ -x "$root/usr/bin/$program" ] || fail "the installed root has no program"
# Stripped, yet still a program that links: every library it needs resolves on this machine.
if ldd "$root/usr/bin/$program" | grep -q "not found"; then fail "unresolved libraries"; fi
echo "install test passed"
