#!/usr/bin/env bash
# The Henon map X(t+1) = 1 - a X^2 + Y, Y(t+1) = b X at a = 1.4, b = 0.3: its Lyapunov
# spectrum and Kaplan-Yorke dimension, its fixed points and short cycles with their
# multipliers, and the largest exponent over the a-b plane as a picture.
# Run from anywhere: ./examples/henon-analysis.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
explore="${ZORV_EXPLORE:-$here/../build/src/zorv-explore}"
model=(--values "$here/henon.val" "$here/henon.frm")

echo "== Lyapunov exponents (100000 steps)"
"$explore" lyapunov --spectrum "${model[@]}"

echo "== Fixed points and cycles up to period 4 (period, X, Y, multipliers, stable)"
"$explore" fixed --max-period 4 --box -2:2 "${model[@]}"

echo "== The largest exponent over a in 1..1.4 and b in 0..0.3"
"$explore" plane --vary a=1:1.4:400 --vary b=0:0.3:300 --measure lyapunov \
    --transient 500 --steps 1000 --png henon-plane.png --csv henon-plane.csv "${model[@]}"
echo "wrote henon-plane.png and henon-plane.csv"
