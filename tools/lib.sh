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
