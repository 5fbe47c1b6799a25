#!/usr/bin/env bash
# Sets up the machine, builds the system and runs its main job.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh release

echo "Built every deliverable under build/release; the host runner that starts them comes next."
