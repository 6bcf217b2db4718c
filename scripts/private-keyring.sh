#!/usr/bin/env bash
# For tests: starts a private D-Bus session bus with gnome-keyring's Secret
# Service on it, its "login" collection created, unlocked and the default, so
# that storing a secret never prompts. Keyring files go to
# $XDG_DATA_HOME/keyrings: the caller sets HOME and XDG_DATA_HOME to a
# temporary folder first.
#
#   scripts/private-keyring.sh DIR
#
# DIR (created, mode 700) holds the bus socket and the keyring's control
# folder. Prints two lines: the bus address and the bus's pid. Killing that
# pid ends the bus, and the keyring daemon leaves with it.
set -euo pipefail
dir=$1
mkdir -p "$dir"
chmod 700 "$dir"

# No service activation: a second, collection-less keyring daemon started
# on demand would prompt instead of answering.
cat >"$dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
bus_pid=$(dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
# The keyring daemon finds other instances through its runtime folder.
export XDG_RUNTIME_DIR=$dir

fail() {
  kill "$bus_pid" 2>/dev/null || true
  echo "private-keyring: $1" >&2
  exit 1
}

# The password on standard input creates the "login" collection when there is
# none and unlocks it.
printf %s vellarion-test-login | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null ||
  fail "gnome-keyring-daemon did not start"

# Ready once the default alias names the login collection (bounded wait).
for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
    org.freedesktop.Secret.Service.ReadAlias string:default 2>/dev/null | grep -q collection/login; then
    echo "$DBUS_SESSION_BUS_ADDRESS"
    echo "$bus_pid"
    exit 0
  fi
  sleep 0.1
done
fail "the Secret Service did not come up with an unlocked default collection"
