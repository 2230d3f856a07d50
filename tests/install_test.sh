#!/bin/sh
# Installs the programs into a scratch prefix and makes the Debian package, then
# runs the installed command as an unprivileged user whose home is a scratch
# folder: the site must land in the user's data folder, nothing may be written
# under the prefix, and a template the user changed must survive the next start.
#
# Usage: install_test.sh BUILD_FOLDER SOURCE_FOLDER
set -eu
build=$1
source=$2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
prefix=$scratch/prefix
home=$scratch/home
data=$home/data
folder=$data/quorvane

fail() {
    echo "install test: $*" >&2
    exit 1
}

# ---------------------------------------------------------------- install
cmake --install "$build" --prefix "$prefix" > "$scratch/install.log" || {
    cat "$scratch/install.log" >&2
    fail "cmake --install failed"
}
for f in bin/quorvane bin/quorvane-gui; do
    [ -x "$prefix/$f" ] || fail "$f is not installed"
done
(cd "$source/data" && find . -type f | sort) > "$scratch/shipped.txt"
(cd "$prefix/share/quorvane" && find . -type f | sort) > "$scratch/installed.txt"
diff -u "$scratch/shipped.txt" "$scratch/installed.txt" >&2 || fail "share/quorvane differs from data/"
for f in share/applications/quorvane.desktop share/icons/hicolor/scalable/apps/quorvane.svg \
    share/icons/hicolor/16x16/apps/quorvane.png share/icons/hicolor/32x32/apps/quorvane.png \
    share/icons/hicolor/48x48/apps/quorvane.png share/icons/hicolor/64x64/apps/quorvane.png \
    share/icons/hicolor/128x128/apps/quorvane.png share/icons/hicolor/256x256/apps/quorvane.png \
    share/man/man1/quorvane.1.gz share/man/man1/quorvane-gui.1.gz \
    share/doc/quorvane/copyright share/doc/quorvane/changelog.gz \
    share/bash-completion/completions/quorvane share/bash-completion/completions/quorvane-gui; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
done
desktop-file-validate "$prefix/share/applications/quorvane.desktop" || fail "the menu entry is not valid"

# ---------------------------------------------------------------- package
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" > "$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    fail "cpack failed"
}
deb=$(ls "$scratch"/package/quorvane_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libicu libstdc++6; do
    case "$depends" in
    *"$lib"*) ;;
    *) fail "the package does not depend on $lib: $depends" ;;
    esac
done
dpkg-deb -c "$deb" > "$scratch/contents.txt"
for f in ./usr/bin/quorvane ./usr/bin/quorvane-gui ./usr/share/quorvane/rwdb.txt \
    ./usr/share/quorvane/template1/index.html ./usr/share/applications/quorvane.desktop \
    ./usr/share/icons/hicolor/scalable/apps/quorvane.svg ./usr/share/man/man1/quorvane.1.gz \
    ./usr/share/bash-completion/completions/quorvane; do
    grep -q " $f\$" "$scratch/contents.txt" || fail "the package lacks $f"
done

# ---------------------------------------------------------------- run as a user
mkdir -p "$home"
if [ "$(id -u)" = 0 ]; then
    chown nobody "$home"
    as_user() {
        setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
            env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$data" "$@"
    }
else
    as_user() { env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$data" "$@"; }
fi

snapshot() { find "$prefix" -printf '%p %s %T@ %m\n' | sort; }
snapshot > "$scratch/before.txt"

help_last=$(as_user "$prefix/bin/quorvane" --help | tail -n 1)
[ "$help_last" = "Program folder: $folder" ] || fail "--help ends with '$help_last'"
[ ! -e "$folder" ] || fail "--help created the program folder"

as_user "$prefix/bin/quorvane" demo --seed 1 > "$scratch/run1.out" 2> "$scratch/run1.err" || {
    cat "$scratch/run1.out" "$scratch/run1.err" >&2
    fail "the first demo run failed"
}
site=$folder/output/template1
# Standard output holds the site's index page and nothing else; what happened
# goes to standard error.
[ "$(cat "$scratch/run1.out")" = "$site/index.html" ] ||
    fail "the first run printed: $(cat "$scratch/run1.out")"
[ "$(head -n 1 "$scratch/run1.err")" = "quorvane: created the program folder '$folder' from the shipped data" ] ||
    fail "the first run said: $(cat "$scratch/run1.err")"
built='^quorvane: built 12 pages in [0-9.]* s$'
[ "$(wc -l < "$scratch/run1.err")" = 2 ] && tail -n 1 "$scratch/run1.err" | grep -q "$built" ||
    fail "the first run said: $(cat "$scratch/run1.err")"
[ -s "$site/index.html" ] || fail "no site in $site"
cmp -s "$prefix/share/quorvane/rwdb.txt" "$folder/rwdb.txt" || fail "rwdb.txt was not copied"

# The user changes a template; the next start keeps it and builds with it.
marker="<!-- changed by the user -->"
for t in template1 template1_novideo; do
    as_user sh -c 'printf "%s\n" "$1" >> "$2"' sh "$marker" "$folder/$t/index.html"
done
as_user "$prefix/bin/quorvane" demo --seed 1 > "$scratch/run2.out" 2> "$scratch/run2.err" || {
    cat "$scratch/run2.out" "$scratch/run2.err" >&2
    fail "the second demo run failed"
}
[ "$(wc -l < "$scratch/run2.err")" = 1 ] && grep -q "$built" "$scratch/run2.err" ||
    fail "the second run said: $(cat "$scratch/run2.err")"
for t in template1 template1_novideo; do
    [ "$(tail -n 1 "$folder/$t/index.html")" = "$marker" ] || fail "$t/index.html was overwritten"
done
grep -qF "$marker" "$site/index.html" || fail "the second site was not built from the changed template"

snapshot > "$scratch/after.txt"
diff -u "$scratch/before.txt" "$scratch/after.txt" >&2 || fail "something was written under the prefix"
echo "install test: passed"
