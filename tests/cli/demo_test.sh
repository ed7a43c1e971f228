#!/usr/bin/env bash
# Runs the built tessary-cli against the simulated instruments (--demo) and checks what a user
# sees: exit status, stdout, stderr and the files on disk.
# Usage: demo_test.sh <tessary-cli> <scenario>
set -uo pipefail

cli=$1
scenario=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# What a restore keeps for Undo goes to the snapshot store below here, not the user's.
export XDG_DATA_HOME="$work/data"
# The labels the window saved are read from here: none.
export XDG_CONFIG_HOME="$work/config"

# The demo Halvorn holds 300 presets with 8 slots emptied (40, 77, ..., 299).
halvorn_presets=292

fail() {
    echo "FAIL ($scenario): $*" >&2
    exit 1
}

# Runs the program with no terminal on stdin. Whatever reaches stderr is the program's own.
run() {
    "$cli" "$@" >"$work/out" 2>"$work/err" </dev/null
    status=$?
    if grep -q '^JUCE v' "$work/err"; then
        fail "stderr carries the framework's version line: $(cat "$work/err")"
    fi
}

expect_status() {
    [[ $status -eq $1 ]] || fail "'$*' exit status $status, expected $1; stderr: $(cat "$work/err")"
}

expect_in() {
    grep -qF -- "$2" "$work/$1" || fail "$1 lacks '$2': $(cat "$work/$1")"
}

# A fingerprint of every entry of a folder: names, inodes (a safe write replaces the file), sizes,
# times to the nanosecond and contents.
fingerprint() {
    (cd "$1" && find . -printf '%p %i %s %T@\n' | sort && find . -type f -print0 | sort -z | xargs -0 -r md5sum)
}

backup_halvorn() {
    run backup --demo --device Halvorn "$1"
    expect_status 0
}

case $scenario in
    list)
        run list --demo
        expect_status 0
        [[ $(wc -l <"$work/out") -eq 3 ]] || fail "expected a header and two rows: $(cat "$work/out")"
        expect_in out "NAME"
        grep -qE '^Halvorn +Halvorn +[0-9]+-0 +2\.1\.4$' "$work/out" || fail "no Halvorn row: $(cat "$work/out")"
        grep -qE '^Delva +Delva +[0-9]+-0 +1\.6\.0$' "$work/out" || fail "no Delva row: $(cat "$work/out")"
        ;;

    backup)
        backup_halvorn "$work/new/halvorn"
        expect_in out "Backed up $halvorn_presets presets from Halvorn to $work/new/halvorn"
        [[ $(find "$work/new/halvorn" -type f | wc -l) -eq $halvorn_presets ]] || fail "wrong number of files"
        [[ -z $(find "$work/new/halvorn" -type f ! -name '[0-9][0-9][0-9]_*.syx') ]] || fail "a file without a slot prefix"
        [[ -z $(find "$work/new/halvorn" -name '040_*') ]] || fail "a file for an empty slot"
        # Every file starts with F0 and ends with F7.
        [[ $(head -qc1 "$work/new/halvorn"/*.syx | od -An -tx1 -v | tr -s ' \n' '\n' | sort -u | xargs) == f0 ]] ||
            fail "a file does not start a SysEx message"
        [[ $(tail -qc1 "$work/new/halvorn"/*.syx | od -An -tx1 -v | tr -s ' \n' '\n' | sort -u | xargs) == f7 ]] ||
            fail "a file does not end a SysEx message"
        expect_in err "Backing up Halvorn: $halvorn_presets/$halvorn_presets"

        run backup --demo --device Delva --no-prefix "$work/delva"
        expect_status 0
        [[ -z $(find "$work/delva" -type f -name '[0-9][0-9][0-9]_*') ]] || fail "--no-prefix wrote prefixes"
        ;;

    refuses-existing)
        backup_halvorn "$work/b"
        before=$(fingerprint "$work/b")
        run backup --demo --device Halvorn "$work/b"
        expect_status 5
        [[ $(wc -l <"$work/err") -eq 1 ]] || fail "expected one line on stderr: $(cat "$work/err")"
        expect_in err "tessary-cli: refused: $halvorn_presets files of the backup are already in $work/b"
        expect_in err "use --force"
        [[ ! -s "$work/out" ]] || fail "a refusal has no result: $(cat "$work/out")"
        [[ "$(fingerprint "$work/b")" == "$before" ]] || fail "the folder changed"

        run backup --demo --device Halvorn --force "$work/b"
        expect_status 0
        [[ $(find "$work/b" -type f | wc -l) -eq $halvorn_presets ]] || fail "--force left other files behind"
        ;;

    wrong-model)
        backup_halvorn "$work/b"
        run restore --demo --device Delva --yes "$work/b"
        expect_status 5
        expect_in err "holds Halvorn presets"
        expect_in err "not Delva ones - nothing was sent"

        # The right model, but filled slots and no terminal to ask on.
        run restore --demo --device Halvorn "$work/b"
        expect_status 5
        expect_in err "presets on Halvorn would be replaced"
        expect_in err "use --yes"

        run restore --demo --device Halvorn --yes "$work/b"
        expect_status 0
        expect_in out "Restored $halvorn_presets presets from $work/b to Halvorn"
        ;;

    damaged-restore)
        backup_halvorn "$work/b"
        mkdir "$work/two"
        cp "$(ls "$work"/b/001_*.syx)" "$work/two/"
        cp "$(ls "$work"/b/002_*.syx)" "$work/two/"
        damaged=$(basename "$(ls "$work"/two/002_*.syx)")
        # One data byte of the first part changes; its checksum no longer matches.
        byte=$(od -An -tu1 -j 20 -N 1 "$work/two/$damaged" | tr -d ' ')
        printf "$(printf '\\%03o' $((byte ^ 1)))" | dd of="$work/two/$damaged" bs=1 seek=20 conv=notrunc status=none
        run restore --demo --device Halvorn --yes "$work/two"
        expect_status 1
        expect_in out "Restored 1 preset from $work/two to Halvorn"
        expect_in out "$damaged: damaged (its checksum does not match its contents)"
        expect_in out "Left out damaged file $damaged"

        # Only damaged files: nothing is sent.
        rm "$work"/two/001_*.syx
        run restore --demo --device Halvorn --yes "$work/two"
        expect_status 5
        expect_in out "Left out damaged file $damaged"
        expect_in out "Restore cancelled - nothing was sent"
        ;;

    unwritable-backup)
        touch "$work/plain"
        run backup --demo --device Halvorn "$work/plain/sub"
        expect_status 5
        expect_in err "tessary-cli: cannot write the backup to $work/plain/sub ($work/plain: Not a directory) - nothing was backed up"
        [[ $(wc -l <"$work/err") -eq 1 ]] || fail "expected one line on stderr: $(cat "$work/err")"
        [[ ! -s "$work/out" ]] || fail "nothing was read: $(cat "$work/out")"
        ;;

    resume-backup)
        # Ctrl-C part of the way: the folder says so, and the output says how to go on.
        "$cli" backup --demo --device Halvorn --pause 50 "$work/b" >"$work/out" 2>"$work/err" </dev/null &
        pid=$!
        for _ in $(seq 1 300); do
            grep -qE 'Backing up Halvorn: [1-9][0-9]*/' "$work/err" && break
            sleep 0.1
        done
        kill -INT "$pid"
        wait "$pid"
        status=$?
        expect_status 130
        expect_in out "Backup stopped - saved"
        expect_in out "To continue where it stopped, run the same command again: tessary-cli backup --demo --device 'Halvorn' '$work/b'"
        [[ -f "$work/b/INCOMPLETE.txt" ]] || fail "no note in the stopped backup's folder"
        saved=$(find "$work/b" -name '*.syx' | wc -l)
        [[ $saved -lt $halvorn_presets ]] || fail "the backup was not stopped part of the way"
        first=$(ls "$work"/b/*.syx | head -1)
        before=$(stat -c '%i %Y' "$first")

        # The same command goes on from there: the files already saved are kept, not read again.
        backup_halvorn "$work/b"
        expect_in out "Continuing the backup in $work/b: $((halvorn_presets - saved)) presets still to back up"
        expect_in out "Backed up $halvorn_presets presets from Halvorn to $work/b"
        [[ $(find "$work/b" -name '*.syx' | wc -l) -eq $halvorn_presets ]] || fail "not every preset is in the folder"
        [[ ! -e "$work/b/INCOMPLETE.txt" ]] || fail "the note stayed after the backup completed"
        [[ $(stat -c '%i %Y' "$first") == "$before" ]] || fail "a file of the first run was written again"
        ;;

    kept-change)
        backup_halvorn "$work/b"
        mkdir "$work/one"
        cp "$(ls "$work"/b/001_*.syx)" "$work/one/005_Moved.syx"
        run restore --demo --device Halvorn --yes "$work/one"
        expect_status 0
        change=$(ls -d "$XDG_DATA_HOME"/Tessary/snapshots/*/c*/ | head -n 1)
        [[ -n "$change" ]] || fail "the restore kept nothing for Undo"

        run restore --demo --device Delva --yes "$change"
        expect_status 5
        expect_in err "is a change made to another model"

        # A new run of the demo starts from its own presets: slot 5 holds again what the change
        # replaced, so it counts as put back without a write, and the change is used up.
        run restore --demo --device Halvorn --yes "$change"
        expect_status 0
        expect_in out "Restored 1 slot on Halvorn"
        [[ -z $(find "$change" -name '*.syx') ]] || fail "the change kept presets after every slot was back"
        run history --model Halvorn
        expect_status 0
        grep -qE '^1 .* Upload +1 +undone$' "$work/out" || fail "the change is not listed as undone: $(cat "$work/out")"
        ;;

    history)
        backup_halvorn "$work/b"
        # Four changes; the first replaces slot 5, three more come after it.
        for slot in 005 006 007 008; do
            mkdir "$work/in$slot"
            cp "$(ls "$work"/b/001_*.syx)" "$work/in$slot/${slot}_Moved.syx"
            run restore --demo --device Halvorn --yes "$work/in$slot"
            expect_status 0
        done
        original=$(ls "$work"/b/005_*.syx)
        name=$(basename "$original" .syx)
        name=${name#005_}

        run history --demo
        expect_status 0
        [[ $(wc -l <"$work/out") -eq 5 ]] || fail "expected a header and four changes: $(cat "$work/out")"
        grep -qE '^N +TIME +MODEL +OPERATION +SLOTS +UNDONE$' "$work/out" || fail "no header: $(cat "$work/out")"
        grep -qE '^4 +[0-9-]+ [0-9:]+ +Halvorn +Upload +1$' "$work/out" || fail "no fourth change: $(cat "$work/out")"
        run history --model delva
        expect_status 0
        expect_in out "No changes kept in $XDG_DATA_HOME/Tessary/snapshots"

        run history show 4
        expect_status 0
        # What replaced it is the preset inside the file that was sent: slot 1's.
        first=$(basename "$(ls "$work"/b/001_*.syx)" .syx)
        [[ $(wc -l <"$work/out") -eq 2 ]] || fail "expected a header and one kept preset: $(cat "$work/out")"
        grep -qE '^SLOT +KEPT PRESET +REPLACED BY$' "$work/out" || fail "no header: $(cat "$work/out")"
        # Columns are two or more spaces apart.
        grep -qxF "005  $name  ${first#001_}" <(sed -E 's/ {2,}/  /g' "$work/out") ||
            fail "slot 5 is not shown as kept: $(cat "$work/out")"

        run history save 4 "$work/saved"
        expect_status 0
        expect_in out "Saved 1 kept preset to $work/saved"
        cmp -s "$original" "$work/saved/005_$name.syx" || fail "the saved preset differs from what slot 5 held"
        run history save 4 "$work/saved"
        expect_status 0
        expect_in out "Saved 0 kept presets to $work/saved (1 already there)"
        [[ $(find "$work/saved" -type f | wc -l) -eq 1 ]] || fail "a second save wrote another file"

        # A record damaged on disk is skipped and reported, the others are still listed.
        record=$(ls -d "$XDG_DATA_HOME"/Tessary/snapshots/*/c*/ | sort | sed -n 2p)change.xml
        head -c 40 "$record" >"$work/cut" && cp "$work/cut" "$record"
        run history
        expect_status 0
        expect_in err "1 damaged change record skipped"
        [[ $(wc -l <"$work/out") -eq 4 ]] || fail "expected three changes left: $(cat "$work/out")"

        run history show 9
        expect_status 2
        expect_in err "no change 9 - 'history' lists 3"
        run history --model Frob
        expect_status 2
        expect_in err "unknown model 'Frob'"
        ;;

    bad-arguments)
        mkdir "$work/d"
        touch "$work/plain"
        while IFS='|' read -r line expected; do
            # shellcheck disable=SC2086 # the words of the line are the arguments
            run $line
            expect_status 2
            [[ ! -s "$work/out" ]] || fail "'$line' wrote a result: $(cat "$work/out")"
            [[ $(wc -l <"$work/err") -eq 1 ]] || fail "'$line': expected one line, got: $(cat "$work/err")"
            [[ $(cut -c1-13 "$work/err") == "tessary-cli: " ]] || fail "'$line': $(cat "$work/err")"
            expect_in err "$expected"
        done <<LINES
|no command given (see tessary-cli --help)
frob|unknown command 'frob'
backup --demo|backup needs a folder
backup --demo --device|--device needs a value
list --demo --force|--force does not apply to list
history --demo show|history show needs the number of a change
history --demo save 1|history save needs a folder
history --demo frob|unexpected argument 'frob'
backup --demo --model Halvorn $work/d|--model does not apply to backup
restore --demo --bogus $work/d|unknown option '--bogus'
backup --demo $work/a $work/b|unexpected argument
backup --demo --device Halvorn $work/plain|is a file, not a folder
restore --demo --device Halvorn $work/missing|no folder
backup --demo $work/d|several instruments present - choose one with --device
backup --demo --loose $work/d|--loose does not apply to backup
compare --demo --device Halvorn $work/missing|is not a folder
duplicates --demo|duplicates needs a folder
duplicates $work/d $work/missing|is not a folder
duplicates --model Frob $work/d|unknown model 'Frob'
duplicates --device Halvorn $work/d|--device does not apply to duplicates
LINES
        ;;

    help)
        run --help
        expect_status 0
        expect_in out "Usage:"
        expect_in out "tessary-cli backup [--device NAME|ID] [--no-prefix] [--force] [--demo] DIR"
        expect_in out "tessary-cli compare [--device NAME|ID] [--loose] [--json] [--demo] DIR"
        expect_in out "tessary-cli duplicates [--model Halvorn|Delva] [--json] [--demo] DIR..."
        # Every option's description starts in one column, a long option's on the line below it
        # (a line of the option alone has at most the space before its value).
        misaligned=$(awk '/^Options:$/ { on = 1; next } /^$/ { on = 0 }
                          on && /^  -/ && length($0) > 20 && gsub(/ /, " ", $0) > 3 &&
                          !(substr($0, 20, 1) == " " && substr($0, 21, 1) != " ") { print }' "$work/out")
        [[ -z $misaligned ]] || fail "option descriptions out of their column: $misaligned"
        # A command's description starts in its column, never joined to a long name.
        joined=$(awk '/^Commands:$/ { on = 1; next } /^$/ { on = 0 }
                      on && /^  [^ ]/ && length($0) > 12 && substr($0, 12, 1) != " " { print }' "$work/out")
        [[ -z $joined ]] || fail "command descriptions joined to their names: $joined"
        ;;

    verbose)
        # The results are the same; every message sent and received is a line on stderr.
        run list --demo --verbose --pause 20
        expect_status 0
        [[ $(wc -l <"$work/out") -eq 3 ]] || fail "expected a header and two rows: $(cat "$work/out")"
        time='[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}'
        [[ $(grep -cE "^$time  sent +8 bytes  firmware version request +F0 3E [0-9A-F]{2} 00 40 00 [0-9A-F]{2} F7$" \
            "$work/err") -eq 2 ]] || fail "not one request per instrument: $(cat "$work/err")"
        [[ $(grep -cE "^$time  received +20 bytes  firmware version +F0 3E [0-9A-F ]+ \.\.\.$" "$work/err") -eq 2 ]] ||
            fail "not one answer per instrument: $(cat "$work/err")"
        [[ $(wc -l <"$work/err") -eq 4 ]] || fail "more than the messages: $(cat "$work/err")"

        run list --demo
        [[ ! -s "$work/err" ]] || fail "messages printed without --verbose: $(cat "$work/err")"
        ;;

    no-device)
        run backup --demo --device Nowhere "$work/b"
        expect_status 3
        expect_in err "no instrument 'Nowhere'"
        [[ ! -e "$work/b" ]] || fail "a folder was made for nothing"
        ;;

    compare)
        backup_halvorn "$work/lib"
        run compare --demo --device Halvorn "$work/lib"
        expect_status 0
        [[ $(wc -l <"$work/out") -eq 1 ]] || fail "expected the summary alone: $(cat "$work/out")"
        expect_in out "Halvorn: $halvorn_presets presets saved, 0 saved under another name, 0 not in the library"
        expect_in err "Comparing Halvorn"

        # The same sound under another name: another first letter in the first file's name field.
        first=$(cd "$work/lib" && find . -name '001_*.syx' -printf '%f\n')
        letter=$(od -An -c -j10 -N1 "$work/lib/$first" | tr -d ' ')
        [[ $letter == Z ]] && other=Y || other=Z
        printf '%s' "$other" | dd of="$work/lib/$first" bs=1 seek=10 conv=notrunc status=none
        run compare --demo --device Halvorn "$work/lib"
        expect_status 1
        grep -qE "^Slot 001 .+  other name: $first\$" "$work/out" || fail "no other-name line: $(cat "$work/out")"
        expect_in out "Halvorn: $((halvorn_presets - 1)) presets saved, 1 saved under another name, 0 not in the library"
        run compare --demo --device Halvorn --loose "$work/lib"
        expect_status 0

        # A slot without any file, for scripts.
        rm "$work/lib"/002_*.syx
        run compare --demo --device Halvorn --loose --json "$work/lib"
        expect_status 1
        python3 - "$work/out" <<'PY' || fail "unexpected JSON: $(cat "$work/out")"
import json, sys
result = json.load(open(sys.argv[1]))
assert result["device"] == "Halvorn" and result["complete"], result
assert (result["saved"], result["savedUnderAnotherName"], result["notInLibrary"]) == (290, 1, 1), result
assert [(s["slot"], s["status"]) for s in result["unsaved"]] == [(2, "notInLibrary")], result
PY
        ;;

    duplicates)
        backup_halvorn "$work/lib"
        run duplicates "$work/lib"
        expect_status 0
        [[ $(cat "$work/out") == "No duplicates found" ]] || fail "the backup has copies: $(cat "$work/out")"

        # An exact copy in another folder; the same sound under another name (another first letter in
        # the name field) in the same folder; a bank holding a listed preset's sound; the Delva's
        # presets in a folder of their own.
        mkdir "$work/more"
        five=$(ls "$work"/lib/005_*.syx)
        seven=$(ls "$work"/lib/007_*.syx)
        cp "$five" "$work/more/Copy.syx"
        cp "$seven" "$work/lib/Renamed.syx"
        letter=$(od -An -c -j10 -N1 "$work/lib/Renamed.syx" | tr -d ' ')
        [[ $letter == Z ]] && other=Y || other=Z
        printf '%s' "$other" | dd of="$work/lib/Renamed.syx" bs=1 seek=10 conv=notrunc status=none
        cat "$work"/lib/009_*.syx "$work"/lib/010_*.syx >"$work/more/Bank.syx"
        run backup --demo --device Delva --no-prefix "$work/delva"
        expect_status 0
        before=$(for folder in lib more delva; do fingerprint "$work/$folder"; done)

        # A folder named twice is read once.
        run duplicates "$work/lib" "$work/more" "$work/delva" "$work/lib"
        expect_status 0
        [[ $(wc -l <"$work/out") -eq 6 ]] || fail "expected a header, four rows and the count: $(cat "$work/out")"
        head -n 1 "$work/out" | grep -qE '^GROUP +KEEP +MODEL +NAME +FILE$' || fail "no header: $(cat "$work/out")"
        # Groups of one size in the order of their first member; the slot-numbered file of the first
        # folder is kept.
        for row in "1 +yes +Halvorn +.+ $five" "1 +no +Halvorn +.+ $work/more/Copy.syx" \
            "2 +yes +Halvorn +.+ $seven" "2 +no +Halvorn +.+ $work/lib/Renamed.syx"; do
            grep -qE "^$row\$" "$work/out" || fail "no row '$row': $(cat "$work/out")"
        done
        [[ $(tail -n 1 "$work/out") == "4 presets in 2 groups" ]] || fail "wrong count: $(cat "$work/out")"
        [[ $(for folder in lib more delva; do fingerprint "$work/$folder"; done) == "$before" ]] ||
            fail "duplicates changed files"

        run duplicates --json "$work/lib" "$work/more"
        expect_status 0
        python3 - "$work/out" "$five" "$work/more/Copy.syx" "$seven" "$work/lib/Renamed.syx" <<'PY' || fail "unexpected JSON: $(cat "$work/out")"
import json, sys
result = json.load(open(sys.argv[1]))
assert result["presets"] == 4 and result["summary"] == "4 presets in 2 groups", result
groups = [[(m["file"], m["kept"]) for m in g["members"]] for g in result["groups"]]
assert groups == [[(sys.argv[2], True), (sys.argv[3], False)], [(sys.argv[4], True), (sys.argv[5], False)]], groups
assert all(g["model"] == "Halvorn" for g in result["groups"]), result
PY

        run duplicates --model Delva "$work/lib" "$work/more"
        expect_status 0
        [[ $(cat "$work/out") == "No duplicates found" ]] || fail "Delva presets found: $(cat "$work/out")"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac
echo "ok ($scenario)"
