#!/usr/bin/env bash
# The orbit (bifurcation) diagram of the logistic map X(t+1) = r X (1 - X): for 1200 values
# of r from 2.5 to 4, 2000 steps not recorded, then 300 recorded; the picture and the CSV go
# to the current directory. Run from anywhere: ./examples/logistic-orbit.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
explore="${ZORV_EXPLORE:-$here/../build/src/zorv-explore}"

"$explore" orbit --vary r=2.5:4:1200 --plot X --transient 2000 --record 300 \
    --values "$here/logistic.val" --csv logistic-orbit.csv --png logistic-orbit.png \
    "$here/logistic.frm"
echo "wrote logistic-orbit.png and logistic-orbit.csv"
