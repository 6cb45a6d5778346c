#!/bin/bash
# Runs a command, and all it starts, with an empty /dev/shm of its own (a
# tmpfs in a mount namespace of its own).
#
# JACK keeps the metadata database that every client opens in one folder per
# user in /dev/shm, and every jackd that ends deletes it, whoever else uses
# it: a client of another process opening it then reads a region file being
# made anew and dies of SIGBUS. With a /dev/shm of its own, a test's JACK
# servers and clients meet only each other, in the order the test gives.
#
# Where no namespace can be made (neither root nor user namespaces), the
# command runs as it is, sharing the machine's /dev/shm, and says so.
#
#   ownshm.sh <program> [<argument>...]
set -u
if [ "$(id -u)" -eq 0 ]; then
    namespace=(unshare --mount --propagation private)
else
    namespace=(unshare --user --map-current-user --mount --propagation private)
fi
if "${namespace[@]}" /bin/true 2>/dev/null; then
    exec "${namespace[@]}" /bin/bash -c \
        'mount -t tmpfs -o mode=1777,nosuid,nodev ownshm /dev/shm || exit 125; exec "$@"' ownshm "$@"
fi
echo "ownshm.sh: no mount namespace here; $1 shares /dev/shm with every other process" >&2
exec "$@"
