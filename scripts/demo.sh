#!/usr/bin/env bash
# The main job: install the plug-ins for this user and show what a host sees of them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-plugins.sh"
