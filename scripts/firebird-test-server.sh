#!/usr/bin/env bash
# Runs a Firebird 3 server on 127.0.0.1:3050 for the tests (no service manager needed).
#   eval "$(bash scripts/firebird-test-server.sh start)"   start it, create a fresh
#                                                          UTF8 test database, print
#                                                          the variables the tests read
#   bash scripts/firebird-test-server.sh stop              stop the server it started
# Needs root and the packages from `bash scripts/setup.sh --tests`.
set -euo pipefail

dir=${QUINDELMAR_TEST_FB_DIR:-/var/tmp/quindelmar-test}
database=$dir/test.fdb
pidfile=/run/quindelmar-test-firebird.pid
logfile=$dir/firebird.log
server=/usr/sbin/firebird
password_file=/etc/firebird/3.0/SYSDBA.password
host=127.0.0.1
port=3050

say() { echo "firebird-test-server: $*" >&2; }
die() { say "$*"; exit 1; }

port_open() { (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; }

our_pid() {
  [[ -f $pidfile ]] || return 1
  local pid
  pid=$(<"$pidfile")
  [[ $pid =~ ^[0-9]+$ ]] && [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == "$server" ]] || return 1
  echo "$pid"
}

stop_server() {
  local pid
  if pid=$(our_pid); then
    kill -TERM "$pid"
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
    say "stopped (pid $pid)"
  fi
  rm -f "$pidfile"
}

# Password of SYSDBA: the one the Debian package installed, else ISC_PASSWORD.
# Prints a line for the caller's shell that reads it, never the password itself.
password_export() {
  if [[ -r $password_file ]] && (. "$password_file" && [[ -n ${ISC_PASSWORD:-} ]]); then
    echo "export ISC_PASSWORD=\"\$(. $password_file && printf %s \"\$ISC_PASSWORD\")\""
  elif [[ -n ${ISC_PASSWORD:-} ]]; then
    echo "# ISC_PASSWORD is taken from the environment"
  else
    die "no SYSDBA password: $password_file is missing and ISC_PASSWORD is unset"
  fi
}

start_server() {
  [[ $(id -u) -eq 0 ]] || die "run as root"
  [[ -x $server ]] || die "$server not found; run: bash scripts/setup.sh --tests"
  local exports
  exports=$(password_export)

  stop_server
  install -d -o firebird -g firebird -m 0770 /tmp/firebird /run/firebird3.0
  chown -R firebird:firebird /tmp/firebird
  install -d -o firebird -g firebird -m 0775 "$dir"

  if port_open; then
    say "a server already listens on $host:$port; using it"
  else
    setpriv --reuid=firebird --regid=firebird --init-groups "$server" </dev/null >>"$logfile" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 300); do
      port_open && break
      kill -0 "$(<"$pidfile")" 2>/dev/null || { tail -n 20 "$logfile" >&2; die "server exited"; }
      sleep 0.1
    done
    port_open || die "server did not open $host:$port"
    say "started (pid $(<"$pidfile"))"
  fi

  rm -f "$database"
  (
    eval "$exports"
    export ISC_USER=SYSDBA ISC_PASSWORD
    isql-fb -q -bail <<<"CREATE DATABASE '$host:$database' DEFAULT CHARACTER SET UTF8;" >&2
  ) || die "could not create $host:$database"
  say "created $host:$database"

  echo "export QUINDELMAR_TEST_FB_DATABASE=$host:$database"
  echo "export ISC_USER=SYSDBA"
  echo "$exports"
}

case "${1:-}" in
  start) start_server ;;
  stop) stop_server ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
