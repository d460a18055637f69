# SPDX-License-Identifier: MIT
# What the tools' scripts share; each sources it: . "$here/tools/lib.sh"

# Runs a command as root: itself when it is root, through sudo otherwise.
as_root() {
  if [[ $(id -u) == 0 ]]; then
    "$@"
  else
    sudo "$@"
  fi
}

# Runs a command with its output kept in LOG, and shows the whole log, with
# what failed, only when it fails: quietly LOG WHAT COMMAND [ARGUMENTS...]
quietly() {
  local log=$1 what=$2
  shift 2
  if ! "$@" >>"$log" 2>&1; then
    echo "$what failed; the whole log:" >&2
    cat "$log" >&2
    return 1
  fi
}

# Waits up to SECONDS for a command to succeed, trying it every 0.2 s:
# within SECONDS COMMAND [ARGUMENTS...]; fails when the time runs out.
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# The folder outside the clone where what is built or fetched once is kept
# (Qt for Windows, the guest's kernel): /var/cache/picaxe-terminal for root,
# ~/.cache/picaxe-terminal for a user who is not; PICAXE_CACHE overrides.
cache_root() {
  if [[ -w /var/cache || $(id -u) == 0 ]]; then
    echo "${PICAXE_CACHE:-/var/cache/picaxe-terminal}"
  else
    echo "${PICAXE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/picaxe-terminal}"
  fi
}

# The keys that move the terminal's focus from one control to another, by
# the tab order in window/tab_order.txt: tab_keys Text1 Command1 prints
# "Tab Tab Tab", tab_keys Command1 Text1 "shift+Tab shift+Tab shift+Tab".
tab_keys() {
  local order
  mapfile -t order < <(grep -v '^#' "$(dirname "${BASH_SOURCE[0]}")/../window/tab_order.txt")
  local from=-1 to=-1 i
  for i in "${!order[@]}"; do
    [[ ${order[$i]} == "$1" ]] && from=$i
    [[ ${order[$i]} == "$2" ]] && to=$i
  done
  if ((from < 0 || to < 0)); then
    echo "tab_keys: $1 or $2 is not in the tab order" >&2
    return 1
  fi
  local key=Tab steps=$((to - from)) keys=()
  ((steps < 0)) && key=shift+Tab steps=$((-steps))
  for ((i = 0; i < steps; i++)); do keys+=("$key"); done
  echo "${keys[*]}"
}

# Ends a process started in the background, if one was and it is still
# there; never fails, so that a cleanup under set -e goes on to its end.
end_process() {
  [[ -n ${1:-} ]] && kill "$1" 2>/dev/null
  return 0
}

# Starts Xvfb at a size (1366x768) on a display that it finds free itself
# and tells back (-displayfd), and sets DISPLAY to it; x_server holds its
# process. Fails when it does not start.
start_x_server() {
  local told
  told=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$told" >/dev/null 2>&1 &
  x_server=$!
  if ! within 10 test -s "$told"; then
    rm -f "$told"
    end_process "$x_server"
    x_server=
    return 1
  fi
  export DISPLAY=:$(head -n1 "$told")
  rm -f "$told"
}
