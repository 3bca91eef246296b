#!/usr/bin/env bash
# The start command: installs, builds, creates the demo database on first use
# and starts Quindelmar in ./demo (settings file demo/Brivanta.ini).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j8

demo=$root/demo
data=$demo/dados
mkdir -p "$data"
if [[ ! -f $demo/Brivanta.ini ]]; then
  printf '[BDados]\nTipo=Standard\nCaminho=%s\n' "$data" >"$demo/Brivanta.ini"
  echo "run: wrote $demo/Brivanta.ini"
fi
if [[ ! -f $data/dados.db ]]; then
  schema_tool=$root/build/schema/quindelmar-schema
  [[ -x $schema_tool ]] || { echo "run: $schema_tool was not built" >&2; exit 1; }
  "$schema_tool" create --dir "$data" --demo
  echo "run: created the demo database $data/dados.db"
fi

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "run: no display (DISPLAY is unset); start it under a virtual one: xvfb-run -a bash scripts/run.sh" >&2
  exit 1
fi

cd "$demo"
exec "$root/build/app/quindelmar" "$@"
