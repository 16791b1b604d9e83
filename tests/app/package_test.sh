#!/usr/bin/env bash
# The Debian package: made by cpack with its maintainer from the setting,
# lintian finds nothing to report, and it carries no maintainer scripts (so
# `dpkg -r` then `dpkg -P` leave nothing behind).
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build="$1" version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

# Without a maintainer no package is made, and the message says what to set.
if env -u DEBFULLNAME -u DEBEMAIL cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/none" \
     >"$work/none.log" 2>&1; then
  fail "a package was made without a maintainer"
fi
grep -q "MIRAVEL_MAINTAINER" "$work/none.log" || fail "no word of the maintainer setting: $(cat "$work/none.log")"

DEBFULLNAME="Package Test" DEBEMAIL="package-test@example.org" \
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb="$work/out/miravel_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb"

[ "$(dpkg-deb -f "$deb" Maintainer)" = "Package Test <package-test@example.org>" ] || fail "maintainer not taken"
report="$(lintian "$deb" 2>/dev/null)" || true
[ -z "$report" ] || fail "lintian reports:
$report"

dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm; do
  [ ! -e "$work/control/$script" ] || fail "the package has a $script: $(cat "$work/control/$script")"
done
[ ! -e "$work/control/conffiles" ] || fail "the package has conffiles"

dpkg-deb -x "$deb" "$work/root"
doc="$work/root/usr/share/doc/miravel"
[ -f "$doc/copyright" ] || fail "no copyright file"
top="$(zcat "$doc/changelog.gz" | head -1)"
[ "$top" = "miravel ($version) unstable; urgency=medium" ] || fail "the changelog's first entry is not $version: $top"
for program in "$work"/root/usr/bin/*; do
  page="$work/root/usr/share/man/man1/$(basename "$program").1.gz"
  [ -f "$page" ] || fail "no manual page for $(basename "$program")"
  man -l "$page" >/dev/null 2>&1 || fail "$page does not render"
done
