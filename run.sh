#!/usr/bin/env bash
# Installs what is missing, builds and starts Tafelmond – Zufallsgenerator.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh --program-only
exec build/tafelmond "$@"
