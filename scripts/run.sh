#!/usr/bin/env bash
# Sets up the machine, builds what the main job runs (the `session` target: no test or benchmark) and runs it:
# the zylqor host with every built module, in a headless session that ends by itself.  Arguments go to zylqor
# (for example --session-ms 10000).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
# The build's line per step is left out: the console is the session's.
ZYL_QUIET_BUILD=1 scripts/build.sh release build/release session

exec build/release/bin/zylqor "$@"
