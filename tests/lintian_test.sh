#!/bin/sh
# Makes the Debian package of this build, unpacks it, checks what Debian's
# tools check by hand (the manual pages and the changelog compressed, the
# programs stripped and hardened), then runs lintian on it and fails on any
# error. Every tag lintian reports is printed; the ones the package overrides
# say why in packaging/quorvane.lintian-overrides.
#
# Usage: lintian_test.sh BUILD_FOLDER
set -eu
build=$1

fail() {
    echo "lintian test: $*" >&2
    exit 1
}
command -v lintian > /dev/null || fail "lintian is not installed (scripts/install-deps installs it)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-lintian-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" > "$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    fail "cpack failed"
}
deb=$(ls "$scratch"/package/quorvane_*.deb)
dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root

# ---------------------------------------------------------------- by hand
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Quorvane developers <packages@quorvane.org>" ] ||
    fail "the maintainer is '$(dpkg-deb -f "$deb" Maintainer)'"
gzip -t "$root/usr/share/man/man1/quorvane.1.gz" || fail "quorvane.1.gz is not gzip"
[ "$(readlink "$root/usr/share/man/man1/quorvane-gui.1.gz")" = quorvane.1.gz ] ||
    fail "quorvane-gui.1.gz is not a link to quorvane.1.gz"
zcat "$root/usr/share/doc/quorvane/changelog.gz" | head -n 1 |
    grep -q "^quorvane ($(dpkg-deb -f "$deb" Version)) " ||
    fail "the changelog does not open with the package's version"
head -n 1 "$root/usr/share/doc/quorvane/copyright" |
    grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "the copyright file is not machine-readable"
for program in quorvane quorvane-gui; do
    file "$root/usr/bin/$program" | grep -q ", stripped" || fail "$program is not stripped"
    readelf -W -S "$root/usr/bin/$program" | grep -q "\.comment" && fail "$program keeps .comment"
    readelf -W -d "$root/usr/bin/$program" | grep -q "BIND_NOW" || fail "$program is not linked -z now"
    readelf -W -l "$root/usr/bin/$program" | grep -q "GNU_RELRO" || fail "$program has no RELRO"
    readelf -W --dyn-syms "$root/usr/bin/$program" | grep -q "__stack_chk_fail" ||
        fail "$program has no stack protector"
    readelf -W --dyn-syms "$root/usr/bin/$program" | grep -q "__[a-z]*_chk@" ||
        fail "$program calls no checked function (_FORTIFY_SOURCE)"
done

# ---------------------------------------------------------------- lintian
# Exit status 1: a tag of the level --fail-on names; 2 and more: lintian
# itself failed.
status=0
lintian -I --pedantic --show-overrides --fail-on error "$deb" > "$scratch/lintian.txt" 2>&1 ||
    status=$?
cat "$scratch/lintian.txt"
[ "$status" -ne 1 ] || fail "lintian reports errors"
[ "$status" -eq 0 ] || fail "lintian failed (exit status $status)"
grep -q "^E: " "$scratch/lintian.txt" && fail "lintian reports errors"
echo "lintian test: passed"
