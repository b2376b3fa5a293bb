#!/usr/bin/env python3
"""Calibrates the weak levels by a chain of games: each UCI_Elo level plays
the next one down, and the gaps measured are summed from the top level (1320,
which plays as the strength limit calibrated against Stockfish's UCI_Elo).

Usage: python3 tools/level_ladder.py [--engine build/bin/veldor]
           [--match ../shared/tools/match.mjs] [--levels 1320,1200,...,400]
           [--rounds 6] [--seed 1] [--concurrency 3] [--out DIR]
           [--stockfish /usr/games/stockfish --anchor-elo 1350 --anchor-games N
            --anchor-tc 10+0.1]

Every pair plays --rounds rounds of the match tool's paired openings (both
colours of each), round r with "Level Seed" r + --seed for both engines and
the openings shuffled by the same seed. With a seed the engine's choices
follow from the seed and the position alone, and a node limit far above
every level's own budget takes the clock out of the games: the same build
and arguments give the same games, whatever the concurrency. Without
--out the match tool's JSON files go to a temporary folder; no PGN is kept.

Each gap is the Elo difference of the pair's score with its 95% interval
(draws counted as half, the normal approximation of the trinomial). A level's
rating is the top level's less the gaps above it; its interval is that of
the sum, so it widens down the chain. --stockfish adds the check of the
top of the chain against Stockfish: --anchor-games at --anchor-tc, both
engines at UCI_Elo --anchor-elo (Stockfish's lowest, 1350 in its version
15.1), on the clock, so these games are not replayed exactly.
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

DEFAULT_LEVELS = "1320,1200,1100,1000,900,800,700,600,500,400"
NODE_LIMIT = 1000000  # far above any weakened budget: the levels' own budgets decide


def elo_of(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / score - 1)


def gap(w, d, l):
    """Elo of w wins, d draws, l losses, and the half-width of its 95% interval."""
    n = w + d + l
    s = (w + d / 2) / n
    var = (w * (1 - s) ** 2 + d * (0.5 - s) ** 2 + l * s**2) / n / n
    half = 1.96 * math.sqrt(var)
    low, high = elo_of(s - half), elo_of(s + half)
    return elo_of(s), (high - low) / 2


def engine_spec(name, command, options):
    spec = ["--engine", f"name={name}", f"cmd={command}"]
    return spec + [f"option.{k}={v}" for k, v in options]


def play(args, first, second, tc, seed, path):
    """Runs one match of first against second; returns first's (w, d, l)."""
    command = ["node", args.match, *first, *second, "--tc", tc, "--games", str(args.games), "--concurrency",
               str(args.concurrency), "--shuffle", "--seed", str(seed), "--json", path]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    with open(path) as f:
        pair = json.load(f)["pairs"][0]
    return pair["w"], pair["d"], pair["l"]


def level_spec(args, name, elo, seed):
    options = [("UCI_LimitStrength", "true"), ("UCI_Elo", elo), ("Level Seed", seed)]
    return engine_spec(name, args.engine, options)


def ladder(args, out):
    levels = [int(x) for x in args.levels.split(",")]
    rows = []
    rating, spread = levels[0], 0.0
    for upper, lower in zip(levels, levels[1:]):
        total = [0, 0, 0]
        for r in range(args.rounds):
            seed = args.seed + r
            path = os.path.join(out, f"ladder-{upper}-{lower}-{seed}.json")
            result = play(args, level_spec(args, f"elo{upper}", upper, seed), level_spec(args, f"elo{lower}", lower, seed),
                          f"nodes={NODE_LIMIT}", seed, path)
            total = [a + b for a, b in zip(total, result)]
        difference, half = gap(*total)
        rating -= difference
        spread = math.sqrt(spread**2 + half**2)
        rows.append((upper, lower, total, difference, half, rating, spread))
        print(f"{upper} vs {lower}: +{total[0]} ={total[1]} -{total[2]}  gap {difference:+.0f} ± {half:.0f}", file=sys.stderr)
    return rows


def anchor(args, out):
    seed = args.seed
    elo = args.anchor_elo
    first = level_spec(args, f"veldor{elo}", elo, 0)
    second = engine_spec(f"stockfish{elo}", args.stockfish, [("UCI_LimitStrength", "true"), ("UCI_Elo", elo)])
    w, d, l = play(args, first, second, args.anchor_tc, seed, os.path.join(out, "anchor.json"))
    difference, half = gap(w, d, l)
    print(f"\nVeldor against Stockfish, both at UCI_Elo {elo}, {args.anchor_tc}: {w + d + l} games "
          f"(+{w} ={d} -{l}), {difference:+.0f} ± {half:.0f}")


def print_table(rows, levels_top):
    print("| level | games (+ = -) vs the next | gap to the next | measured rating of the next |")
    print("| --- | --- | --- | --- |")
    for upper, lower, (w, d, l), difference, half, rating, spread in rows:
        print(f"| {upper} vs {lower} | {w + d + l} (+{w} ={d} -{l}) | {difference:+.0f} ± {half:.0f} | "
              f"{lower}: {rating:.0f} ± {spread:.0f} |")
    print(f"\nRatings from the top level, {levels_top}, down; intervals at 95%.")


def run(args, out):
    if args.rounds > 0:
        rows = ladder(args, out)
        print_table(rows, args.levels.split(",")[0])
    if args.stockfish:
        args.games = args.anchor_games
        anchor(args, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--engine", default="build/bin/veldor")
    parser.add_argument("--match", default="../shared/tools/match.mjs")
    parser.add_argument("--levels", default=DEFAULT_LEVELS)
    parser.add_argument("--games", type=int, default=116, help="games per pair and round (openings x 2)")
    parser.add_argument("--rounds", type=int, default=6, help="0: the Stockfish check alone")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--concurrency", type=int, default=3)
    parser.add_argument("--out", help="folder for the match tool's JSON files")
    parser.add_argument("--stockfish", help="Stockfish, for the check of the chain's top against its UCI_Elo")
    parser.add_argument("--anchor-elo", type=int, default=1350)
    parser.add_argument("--anchor-games", type=int, default=60)
    parser.add_argument("--anchor-tc", default="10+0.1")
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)
    out = args.out or tempfile.mkdtemp(prefix="level-ladder-")
    os.makedirs(out, exist_ok=True)
    run(args, out)


if __name__ == "__main__":
    main()
