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
# Where no namespace can be made (no CAP_SYS_ADMIN, no user namespaces), the
# command runs as it is, sharing the machine's /dev/shm, and says so.
#
#   ownshm.sh <program> [<argument>...]
set -u
# A namespace whose mount is refused (a container's policy) runs the command
# on the machine's /dev/shm, as without a namespace.
mounted='mount -t tmpfs -o mode=1777,nosuid,nodev ownshm /dev/shm 2>/dev/null ||
  echo "ownshm.sh: /dev/shm could not be mounted; $1 shares the machine'"'"'s" >&2; exec "$@"'
# With CAP_SYS_ADMIN (bit 21) a mount namespace is made without asking: a
# test run starts this thousands of times.
caps=0
while read -r key value; do
    [ "$key" = CapEff: ] && caps=$value && break
done </proc/self/status
if (( (16#$caps >> 21) & 1 )); then
    exec unshare --mount --propagation private /bin/bash -c "$mounted" ownshm "$@"
fi
# Else a user namespace whose root mounts it; the command then runs in one
# more, as its own user again (mount(8) mounts only for root).
namespace=(unshare --map-root-user --mount --propagation private)
if "${namespace[@]}" /bin/true 2>/dev/null; then
    as_user="unshare --user --map-user=$(id -u) --map-group=$(id -g)"
    exec "${namespace[@]}" /bin/bash -c "${mounted/exec/exec $as_user}" ownshm "$@"
fi
echo "ownshm.sh: no mount namespace here; $1 shares /dev/shm with every other process" >&2
exec "$@"
