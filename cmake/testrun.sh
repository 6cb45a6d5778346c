#!/bin/bash
# Runs the tests of one test program in groups, one process per group;
# testcheck (cmake/testcheck.cpp) answers for each test from its group's
# report. A test that did not pass in its group (it failed, it was skipped by
# a crash, or the group's process ended badly, e.g. with a leak found at exit)
# runs again alone, and that run gives its result: a group only ever saves
# the process starts.
#
# A watchdog stops a group's process once it has gone <limit> seconds (300 if
# not given) without a test starting or ending, so a hung test costs about as
# much as a lone run's timeout instead of the whole group's. The hung test is
# named in the log and fails without running again alone (it has had its
# time); when the process hung outside any test, e.g. on its way out, every
# test of the group fails, since each alone would hang the same way.
#
#   testrun.sh group <program> <prefix> <filter> [<limit>]
set -u
mode=$1
program=$2
prefix=$3

# Follows the group's log (gtest's own lines) and stops the process group
# $1 when nothing has started or ended for $2 seconds.
watch_group() {
    local pid=$1 limit=$2 log line chunk partial="" running="" started="" last=$SECONDS nap
    exec {log}<"$prefix.log" || return
    # An fd that never has data: read -t on it sleeps without a process.
    exec {nap}<> <(:)
    while :; do
        read -r -t 1 -u "$nap" _
        while :; do
            if IFS= read -r chunk <&"$log"; then
                line=$partial$chunk
                partial=""
            else
                partial+=$chunk
                break
            fi
            case $line in
            '[ RUN      ] '*)
                running=${line#'[ RUN      ] '}
                started=$running
                last=$SECONDS ;;
            '[       OK ] '* | '[  FAILED  ] '* | '[  SKIPPED ] '* | '[----------]'* | '[==========]'*)
                running=""
                last=$SECONDS ;;
            esac
        done
        if [ $((SECONDS - last)) -gt "$limit" ]; then
            # Written before the stop: the group's end stops this watchdog.
            if [ -n "$running" ]; then
                printf '%s\n' "$running" >"$prefix.hung"
                printf '\ntestrun.sh: %s ran over %s s; the group was stopped\n' "$running" "$limit" >>"$prefix.log"
            else
                : >"$prefix.hung"
                printf '\ntestrun.sh: the program went over %s s outside its tests (the test that started last: %s); the group was stopped\n' \
                    "$limit" "${started:-none}" >>"$prefix.log"
            fi
            kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null
            return
        fi
    done
}

case $mode in
group)
    limit=${5:-300}
    rm -f "$prefix.xml" "$prefix.rc" "$prefix.log" "$prefix.hung"
    mkdir -p "$(dirname "$prefix")"
    # A sanitizer finding (a leak at exit included) ends the group with 23,
    # apart from the 1 of a failed test.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=23"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=23"
    : >"$prefix.log"
    # Its own process group, so that stopping it also stops what it started,
    # and its own /dev/shm, so that its JACK servers meet no other test's.
    set -m
    /bin/bash "$(dirname "$0")/ownshm.sh" "$program" --gtest_filter="$4" --gtest_output="xml:$prefix.xml" >>"$prefix.log" 2>&1 &
    pid=$!
    set +m
    watch_group "$pid" "$limit" &
    watcher=$!
    wait "$pid"
    rc=$?
    # What it started and left running (a test's child program when a
    # sanitizer's abort ended the test before it could stop it) ends with it.
    kill -KILL -- "-$pid" 2>/dev/null
    kill "$watcher" 2>/dev/null
    wait "$watcher" 2>/dev/null
    echo $rc >"$prefix.rc"
    exit 0
    ;;
esac
echo "testrun.sh: unknown mode $mode" >&2
exit 2
