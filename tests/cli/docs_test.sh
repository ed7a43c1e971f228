#!/usr/bin/env bash
# tessary-cli's manual page and bash completion, as a user meets them: the page as `man` renders
# it, against what --help prints; the completion as bash runs it, against the built tessary-cli
# and against a stand-in that reports instruments with awkward names.
# Usage: docs_test.sh <tessary-cli> <manpage.1.gz> <completion> <scenario>
set -uo pipefail

cli=$1
page=$2
completion=$3
scenario=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL ($scenario): $*" >&2
    exit 1
}

# One line of text with every run of white space made one space.
squeezed() {
    tr -s ' \n\t' '   ' | sed 's/^ //; s/ $//'
}

# The replies of the completion for a command line whose last word is being completed.
complete_line() {
    (
        # shellcheck source=/dev/null
        source "$completion"
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMPREPLY=()
        _tessary_cli "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf '%s\n' "${COMPREPLY[@]}" | sort
    )
}

expect_replies() {
    local expected=$1
    shift
    local got
    got=$(complete_line "$@")
    [[ $got == "$expected" ]] || fail "completing '$*': got [$got], expected [$expected]"
}

case $scenario in
    manpage)
        "$cli" --help >"$work/help" 2>/dev/null || fail "--help failed"
        LC_ALL=C MANWIDTH=300 man -l "$page" >"$work/man.raw" 2>"$work/man.err" || fail "man -l: $(cat "$work/man.err")"
        [[ ! -s $work/man.err ]] || fail "man -l warned: $(cat "$work/man.err")"
        # No overstrike from a pager-less man, and nothing left of roff's escapes.
        col -b <"$work/man.raw" | squeezed >"$work/man"
        grep -qF 'tessary-cli - list, back up and restore' "$work/man" || fail "no NAME line: $(head -c 300 "$work/man")"
        if grep -qE '\\[-efI&]|\\f[BRI]' "$work/man"; then fail "roff escapes show: $(grep -oE '.{20}\\.{20}' "$work/man" | head -3)"; fi

        # Each usage line, command, option and exit status of --help, in the page's words.
        grep -E '^  tessary-cli ' "$work/help" | sed 's/^  //' >"$work/synopsis"
        [[ $(wc -l <"$work/synopsis") -ge 4 ]] || fail "help has too few usage lines: $(cat "$work/help")"
        while IFS= read -r line; do
            grep -qF -- "$line" "$work/man" || fail "usage '$line' is not in the page"
        done <"$work/synopsis"

        # Items of the Commands and Options sections: a line with two leading spaces starts one,
        # deeper ones continue it.
        awk '/^(Commands|Options):$/ { section = 1; next }
             /^$/ { if (item != "") print item; item = ""; section = 0; next }
             section && /^  [^ ]/ { if (item != "") print item; item = $0; next }
             section { item = item " " $0 }
             END { if (item != "") print item }' "$work/help" | sed 's/^ *//; s/  */ /g' >"$work/items"
        [[ $(grep -c -- '^--' "$work/items") -ge 5 ]] || fail "help lists too few options: $(cat "$work/items")"
        while IFS= read -r item; do
            # A command's description follows its name in help, and its name and operand in the page.
            if [[ $item == --* ]]; then
                grep -qF -- "$item" "$work/man" || fail "option '$item' is not in the page as help has it"
            else
                grep -qF -- "${item#* }" "$work/man" || fail "command '${item%% *}' is not described as in help"
            fi
        done <"$work/items"

        tr '\n' ' ' <"$work/help" | squeezed | grep -oE 'Exit status: [^.]*' | sed 's/^Exit status: //' \
            | tr ',' '\n' | sed 's/^ //' >"$work/exits"
        [[ $(wc -l <"$work/exits") -ge 7 ]] || fail "help lists too few exit statuses: $(cat "$work/exits")"
        while IFS= read -r status; do
            grep -qF -- "$status" "$work/man" || fail "exit status '$status' is not in the page"
        done <"$work/exits"
        ;;

    completion)
        expect_replies $'backup\ncompare\nduplicates\nhistory\nlist\nrestore' "$cli" ""
        expect_replies "restore" "$cli" re
        expect_replies $'--demo\n--help\n--pause\n--verbose' "$cli" --
        expect_replies $'--demo\n--help\n--pause\n--verbose' "$cli" list --
        expect_replies $'--demo\n--device\n--force\n--help\n--no-prefix\n--pause\n--verbose' "$cli" backup --
        # The pauses the window offers.
        expect_replies $'0\n10\n20\n50' "$cli" list --pause ""
        expect_replies "20" "$cli" restore --pause = 2
        expect_replies "--yes" "$cli" --demo restore --y
        expect_replies $'--demo\n--device\n--help\n--json\n--loose\n--pause\n--verbose' "$cli" compare --
        expect_replies $'--demo\n--help\n--json\n--model\n--pause\n--verbose' "$cli" duplicates --
        # Device names from the simulated instruments' `list`.
        expect_replies $'Delva\nHalvorn' "$cli" --demo backup --device ""
        expect_replies "Halvorn" "$cli" backup --demo --device H
        expect_replies "Delva" "$cli" --demo restore --device = D
        # The folder of backup and restore: folders only.
        mkdir -p "$work/folders/alpha" "$work/folders/beta"
        touch "$work/folders/apple.syx"
        expect_replies "$work/folders/alpha" "$cli" --demo backup "$work/folders/a"
        expect_replies "$work/folders/beta" "$cli" duplicates "$work/folders/alpha" "$work/folders/b"

        # Names are the instruments' own words: quoted for the command line, never run.
        cat >"$work/stand-in" <<STANDIN
#!/usr/bin/env bash
printf '%-50s%-9s%-14s%s\n' NAME MODEL ID FIRMWARE
printf '%-50s%-9s%-14s%s\n' 'Halvorn 2' Halvorn sim-1-out 2.1.4
printf '%-50s%-9s%-14s%s\n' '\$(touch $work/ran)' Delva sim-3-out 1.6.0
printf '%-50s%-9s%-14s%s\n' 'Hal\`touch $work/ran\`' Halvorn sim-5-out 2.1.4
STANDIN
        chmod +x "$work/stand-in"
        got=$(complete_line "$work/stand-in" backup --device "")
        [[ ! -e $work/ran ]] || fail "a device name was run by the shell"
        # Each name as one word of the command line, in the shell's own quoting.
        expected=$(printf '%q\n' 'Halvorn 2' "\$(touch $work/ran)" "Hal\`touch $work/ran\`" | sort)
        [[ $got == "$expected" ]] || fail "names not quoted as words: got [$got], expected [$expected]"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac
echo "ok ($scenario)"
