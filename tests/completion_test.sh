#!/bin/bash
# Runs the bash completion of the two programs as bash runs it: the script is
# sourced, `complete -p` must name its functions, and each command line below
# is split into COMP_WORDS as bash splits it (at blanks, and around "=" when
# COMP_WORDBREAKS holds it) and completed; the candidates must be exactly the
# expected ones. The settings keys offered must be those `quorvane build
# --help` names.
#
# Usage: completion_test.sh BUILD_FOLDER SOURCE_FOLDER
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-completion-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "completion test: $*" >&2
    failures=$((failures + 1))
}

# The programs of this build; run from there they use the build folder.
PATH=$build:$PATH
. "$source/packaging/quorvane.bash-completion"

[ "$(complete -p quorvane)" = "complete -F _quorvane quorvane" ] ||
    fail "complete -p quorvane: $(complete -p quorvane 2>&1)"
[ "$(complete -p quorvane-gui)" = "complete -F _quorvane_gui quorvane-gui" ] ||
    fail "complete -p quorvane-gui: $(complete -p quorvane-gui 2>&1)"

# The candidates for the command line $1 (the cursor at its end), sorted, on
# one line.
candidates() {
    local line=$1 words=() word rest
    read -ra words <<< "$line"
    [[ $line == *" " ]] && words+=("")
    if [[ $COMP_WORDBREAKS == *=* ]]; then
        local split=()
        for word in "${words[@]}"; do
            if [[ $word == *=* ]]; then
                split+=("${word%%=*}" "=" "${word#*=}")
            else
                split+=("$word")
            fi
        done
        words=("${split[@]}")
    fi
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    local function
    function=$(complete -p "${words[0]}" | sed 's/.*-F \([^ ]*\) .*/\1/')
    "$function" "${words[0]}" "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
    [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

check() {
    local got
    got=$(candidates "$1")
    [ "$got" = "$2" ] || fail "'$1' offers '$got', not '$2'"
}

cd "$scratch"
mkdir -p arts "out dir" home/template7 home/template7_novideo home/appimages
touch arts/a.txt "arts/b c.TXT" arts/notes.md file.txt home/appimages/sky.jpg

COMP_WORDBREAKS=$' \t\n"'"'"'><=;|&(:'
check "quorvane " "build demo help rewrite spin suggest "
check "quorvane bu" "build "
check "quorvane -" "--help --home --seed --version "
check "quorvane --home home " "build demo help rewrite spin suggest "
check "quorvane build --" "--articles --config --featured --help --home --json --main --output --seed --set --version "
check "quorvane build --o" "--output "
check "quorvane demo --" "--config --help --home --json --output --seed --set --version "
check "quorvane rewrite --keep" "--keep-capitals --keep-original "
check "quorvane spin --" "--check --help --home --seed --version "
check "quorvane suggest --" "--context --help --home --json --rules --seed --suggestions --version "
check "quorvane suggest --suggestions f" "file.txt "
check "quorvane help " "build demo help rewrite spin suggest "
check "quorvane help d" "demo "
check "quorvane build --articles " "arts home out dir "
check "quorvane build --output o" "out dir "
check "quorvane --home h" "home "
check "quorvane build --articles arts --main " "a.txt b c.TXT "
check "quorvane build --articles arts --main a.txt --featured b" "b c.TXT "
check "quorvane build --config f" "file.txt "
check "quorvane spin f" "file.txt "
check "quorvane rewrite --rules file.txt a" "arts "
check "quorvane build --seed " ""
check "quorvane demo --set vid" "video_id= "
check "quorvane demo --set keep" "keep_capitals= keep_original= "
check "quorvane demo --set variation=" "1 2 "
check "quorvane demo --set background=Image1" "Image101.jpg Image145.jpg "
check "quorvane --home home demo --set variation=" "7 "
check "quorvane --home home demo --set background=" "sky.jpg "
check "quorvane build --set rewrite_articles=t" "true "
check "quorvane-gui --" "--help --home --seed --version "
check "quorvane-gui --home h" "home "
# Where "=" does not break words, the candidates keep their key.
COMP_WORDBREAKS=$' \t\n"'"'"'><;|&(:'
check "quorvane demo --set variation=" "variation=1 variation=2 "

# Every settings key, as the program names them, and nothing else.
COMP_WORDBREAKS=$' \t\n"'"'"'><=;|&(:'
keys=$(quorvane build --help | sed -n '/^Settings, /,/^  variation names/p' | sed '1d;$d' |
    tr -d ',' | tr -s ' \n' '\n' | sed '/^$/d' | sort | sed 's/$/=/' | tr '\n' ' ')
[ -n "$keys" ] || fail "build --help names no settings"
check "quorvane demo --set " "$keys"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "completion test: passed"
