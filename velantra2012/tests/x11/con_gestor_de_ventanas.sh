#!/usr/bin/env bash
# Runs a command on a virtual X server of its own with a window manager, as a
# person's desktop runs the program: the window manager frames the windows
# and delivers their closes. Every tool it needs must be there: one that is
# missing fails the run. The server and the window manager are ended when
# the command ends, whatever its outcome.
set -euo pipefail

for herramienta in Xvfb openbox xdotool wmctrl xprop; do
  if ! command -v "$herramienta" >/dev/null; then
    echo "FALTA $herramienta (scripts/install-deps.sh lo instala)" >&2
    exit 1
  fi
done

carpeta=$(mktemp -d)
servidor=""
gestor=""
terminar() {
  [ -n "$gestor" ] && kill "$gestor" 2>/dev/null && wait "$gestor" 2>/dev/null
  [ -n "$servidor" ] && kill "$servidor" 2>/dev/null && wait "$servidor" 2>/dev/null
  rm -rf "$carpeta"
}
trap terminar EXIT

# The server picks a free display itself and writes its number once it
# accepts connections.
mkfifo "$carpeta/pantalla"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$carpeta/pantalla" 2>"$carpeta/xvfb.log" &
servidor=$!
if ! read -r -t 20 numero <"$carpeta/pantalla"; then
  echo "Xvfb no arrancó:" >&2
  cat "$carpeta/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$numero"

# The server takes connections once a client can read its root window (it
# has been seen to write its number a moment before).
for _ in $(seq 200); do
  xprop -root >/dev/null 2>&1 && break
  sleep 0.05
done
if ! xprop -root >/dev/null 2>&1; then
  echo "Xvfb no acepta conexiones:" >&2
  cat "$carpeta/xvfb.log" >&2
  exit 1
fi

# The window manager is running once it answers for the screen; one that
# ended at its start is started again, three times at most.
for _ in 1 2 3; do
  HOME="$carpeta" XDG_CONFIG_HOME="$carpeta" openbox --sm-disable >"$carpeta/openbox.log" 2>&1 &
  gestor=$!
  for _ in $(seq 200); do
    wmctrl -m >/dev/null 2>&1 && break
    kill -0 "$gestor" 2>/dev/null || break
    sleep 0.05
  done
  wmctrl -m >/dev/null 2>&1 && break
  { kill "$gestor" 2>/dev/null && wait "$gestor" 2>/dev/null; } || true
  gestor=""
done
if ! wmctrl -m >/dev/null 2>&1; then
  echo "el gestor de ventanas no arrancó:" >&2
  cat "$carpeta/openbox.log" >&2
  exit 1
fi

export QT_QPA_PLATFORM=xcb
"$@"
