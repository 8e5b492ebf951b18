#!/usr/bin/env bash
# Runs a command on a bare virtual X display of its own (scripts/virtual-display.sh: Xvfb, no
# window manager, no compositing manager), which is stopped when the command ends; its status is
# the command's. For tests that need an X server.
#   scripts/on-virtual-display.sh COMMAND [ARG...]
set -euo pipefail
# shellcheck source=virtual-display.sh
source "$(dirname "$0")/virtual-display.sh"
trap stopVirtualDisplay EXIT
startVirtualDisplay || exit 1
"$@"
