#!/bin/bash
# Runs the tests of one test program in groups, one process per group, and
# answers for each test from its group's report. A test that did not pass in
# its group (it failed, it was skipped by a crash, or the group's process
# ended badly, e.g. with a leak found at exit) runs again alone, and that run
# gives its result: a group only ever saves the process starts.
#
#   testrun.sh group <program> <prefix> <filter>
#   testrun.sh check <program> <prefix> <suite> <test>
set -u
mode=$1
program=$2
prefix=$3
case $mode in
group)
    rm -f "$prefix.xml" "$prefix.rc" "$prefix.log"
    mkdir -p "$(dirname "$prefix")"
    # A sanitizer finding (a leak at exit included) ends the group with 23,
    # apart from the 1 of a failed test.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=23"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=23"
    "$program" --gtest_filter="$4" --gtest_output="xml:$prefix.xml" >"$prefix.log" 2>&1
    echo $? >"$prefix.rc"
    exit 0
    ;;
check)
    # Builtins only: on a loaded machine every process started here costs
    # more than reading the report.
    suite=$4
    name=$5
    rc=
    [ -r "$prefix.rc" ] && read -r rc <"$prefix.rc"
    # 0: all passed; 1: some test failed and the program ended normally, so
    # its report stands for the others.
    if { [ "$rc" = 0 ] || [ "$rc" = 1 ]; } && [ -r "$prefix.xml" ]; then
        while IFS= read -r line; do
            case $line in
            *" name=\"$name\" "*" classname=\"$suite\" "*)
                case $line in
                *'result="completed"'*'/>')
                    echo "passed in its group ($prefix.log)"
                    exit 0
                    ;;
                *'result="skipped"'*)
                    echo "[  SKIPPED ] in its group ($prefix.log)"
                    exit 0
                    ;;
                esac
                break
                ;;
            esac
        done <"$prefix.xml"
    fi
    exec "$program" --gtest_filter="$suite.$name"
    ;;
esac
echo "testrun.sh: unknown mode $mode" >&2
exit 2
