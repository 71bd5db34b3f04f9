# Sourced by the window benchmarks: a private Xvfb display and a sandbox for the programs run
# on it (a fresh home and XDG folders, settings in memory, no accessibility or session bus, no
# sound device), and a `results` file; all of them go when the script exits.
display=97
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
sandbox=$(mktemp -d)
results=$(mktemp)
trap 'kill $xvfb 2> /dev/null || true; rm -rf "$sandbox" "$results"' EXIT
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.05; done
export DISPLAY=:$display HOME=$sandbox XDG_CONFIG_HOME=$sandbox/config XDG_CACHE_HOME=$sandbox/cache \
  XDG_DATA_HOME=$sandbox/data GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 SDL_AUDIODRIVER=dummy
unset DBUS_SESSION_BUS_ADDRESS || true
