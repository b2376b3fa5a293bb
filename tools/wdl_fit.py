#!/usr/bin/env python3
"""Fits the win/draw/loss model behind "info ... wdl" to self-play games.

Usage: python3 tools/wdl_fit.py [--min-ply N] [--degree D] [--every K]
                                [--material-min M] GAMES.json ...

GAMES.json are the --json files of the match tool (match.mjs), read in the
order given; games within a file by round. Every position from ply
--min-ply on that the engine scored in centipawns (book moves and mate scores
left out) is one sample: the score s of the side to move and the game's result
from its view. The model is

    P(win)  = 1 / (1 + exp(-( s - a) / b))
    P(loss) = 1 / (1 + exp(-(-s - a) / b))
    P(draw) = 1 - P(win) - P(loss)

with a (midpoint) and b (slope) polynomials in a feature of the position: the
material on the board (pawn 1, knight and bishop 3, rook 5, queen 9, both
sides, clamped to M..78, M = 8 unless --material-min) or the move number
(clamped to 10..120). Both are fitted by maximum
likelihood (Fisher scoring) on all games but every K-th, which are held out to
compare them against a score-only model (a, b constants) and the base rates:
Brier score, log-loss and observed against predicted rates by score band and
by material band. Prints the better of the two as C++ (needs <algorithm> and
<cmath>). The output depends only on the files and their order.
"""

import argparse
import json
import math
import sys

PIECE_WEIGHT = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 0}
FILES = "abcdefgh"


def square(name):
    return FILES.index(name[0]) + 8 * (int(name[1]) - 1)


def board_from_fen(fen):
    """Square -> piece letter (upper case White), the side to move and the move number."""
    fields = fen.split()
    board = {}
    for rank, row in enumerate(fields[0].split("/")):
        file = 0
        for c in row:
            if c.isdigit():
                file += int(c)
            else:
                board[file + 8 * (7 - rank)] = c
                file += 1
    return board, fields[1] == "w", int(fields[5]) if len(fields) > 5 else 1


def play(board, uci):
    """Plays a legal move in UCI notation (the referee already checked it)."""
    frm, to = square(uci[0:2]), square(uci[2:4])
    piece = board.pop(frm)
    if piece in "pP" and frm % 8 != to % 8 and to not in board:
        del board[to - 8 if piece == "P" else to + 8]  # en passant
    if piece in "kK" and abs(frm - to) == 2:
        rook_from, rook_to = (frm + 3, frm + 1) if to > frm else (frm - 4, frm - 1)
        board[rook_to] = board.pop(rook_from)
    if len(uci) > 4:
        piece = uci[4].upper() if piece.isupper() else uci[4].lower()
    board[to] = piece


def material(board):
    return sum(PIECE_WEIGHT[p.lower()] for p in board.values())


def centipawns(text):
    """The score of a move record ("+0.41", "-M3", None) in centipawns, None unless cp."""
    if not text or "M" in text:
        return None
    return int(round(float(text) * 100))


def outcome(result, white):
    """0 = win, 1 = draw, 2 = loss for the side to move."""
    if result == "1/2-1/2":
        return 1
    return 0 if (result == "1-0") == white else 2


def read_games(paths):
    games, skipped, clocks = [], {}, set()
    for path in paths:
        with open(path) as f:
            match = json.load(f)
        clocks.add(match["tc"]["text"])
        for game in sorted(match["results"], key=lambda g: g["round"]):
            if game["termination"] != "normal":
                skipped[game["reason"]] = skipped.get(game["reason"], 0) + 1
                continue
            games.append(game)
    return games, skipped, sorted(clocks)


def samples_of(game, min_ply):
    """(score, material, move number, outcome) of every sampled position."""
    board, white, move_number = board_from_fen(game["fen"])
    out = []
    for ply, move in enumerate(game["moves"]):
        s = centipawns(move.get("score"))
        if ply >= min_ply and not move.get("book") and s is not None:
            out.append((s, material(board), move_number, outcome(game["result"], white)))
        play(board, move["uci"])
        if not white:
            move_number += 1
        white = not white
    return out


# Features: name, index in a sample, clamp range.
FEATURES = {"material": (1, 8, 78), "move": (2, 10, 120)}


def scaled(value, lo, hi):
    """The clamped feature mapped onto -1..1, where polynomials fit well."""
    return (2 * min(max(value, lo), hi) - lo - hi) / (hi - lo)


def tally(samples, feature):
    """{(feature value, score): [wins, draws, losses]}."""
    index, lo, hi = FEATURES[feature]
    cells = {}
    for sample in samples:
        key = (min(max(sample[index], lo), hi), sample[0])
        cells.setdefault(key, [0, 0, 0])[sample[3]] += 1
    return cells


def polynomial(coefficients, t):
    value = 0.0
    for c in reversed(coefficients):
        value = value * t + c
    return value


def logistic(x):
    if x < -700:
        return 0.0
    return 1.0 / (1.0 + math.exp(-x))


def probabilities(s, a, b):
    win, loss = logistic((s - a) / b), logistic((-s - a) / b)
    return win, 1.0 - win - loss, loss


class Model:
    def __init__(self, feature, degree, a=None, b=None):
        self.feature = feature
        self.a = a or [150.0] + [0.0] * degree
        self.b = b or [100.0] + [0.0] * degree

    def midpoint_slope(self, value):
        lo, hi = FEATURES[self.feature][1:]
        t = scaled(value, lo, hi)
        return polynomial(self.a, t), polynomial(self.b, t)

    def predict(self, sample):
        a, b = self.midpoint_slope(sample[FEATURES[self.feature][0]])
        return probabilities(sample[0], a, b)


def by_feature(cells):
    groups = {}
    for (value, s), counts in sorted(cells.items()):
        groups.setdefault(value, []).append((s, counts))
    return groups


def log_likelihood(model, groups):
    total = 0.0
    for value, rows in groups.items():
        a, b = model.midpoint_slope(value)
        if a <= 0 or b <= 0:
            return -math.inf
        for s, counts in rows:
            for n, p in zip(counts, probabilities(s, a, b)):
                if n:
                    if p <= 0:
                        return -math.inf
                    total += n * math.log(p)
    return total


def score_and_information(a, b, rows):
    """Gradient of the log-likelihood in (a, b) and its Fisher information."""
    ga = gb = iaa = iab = ibb = 0.0
    for s, counts in rows:
        u, v = (s - a) / b, (-s - a) / b
        win, loss = logistic(u), logistic(v)
        dw, dl = win * (1 - win), loss * (1 - loss)
        # Derivatives of P(win), P(draw), P(loss) with respect to a and b.
        da = (-dw / b, (dw + dl) / b, -dl / b)
        db = (-dw * u / b, (dw * u + dl * v) / b, -dl * v / b)
        n = sum(counts)
        for k, p in enumerate((win, 1.0 - win - loss, loss)):
            p = max(p, 1e-12)
            ga += counts[k] * da[k] / p
            gb += counts[k] * db[k] / p
            iaa += n * da[k] * da[k] / p
            iab += n * da[k] * db[k] / p
            ibb += n * db[k] * db[k] / p
    return (ga, gb), ((iaa, iab), (iab, ibb))


def solve(matrix, vector):
    """Gaussian elimination with partial pivoting."""
    n = len(vector)
    m = [row[:] + [vector[i]] for i, row in enumerate(matrix)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(m[r][col]))
        m[col], m[pivot] = m[pivot], m[col]
        for r in range(col + 1, n):
            f = m[r][col] / m[col][col]
            for c in range(col, n + 1):
                m[r][c] -= f * m[col][c]
    x = [0.0] * n
    for r in reversed(range(n)):
        x[r] = (m[r][n] - sum(m[r][c] * x[c] for c in range(r + 1, n))) / m[r][r]
    return x


def fit(model, cells, iterations=200):
    """Fisher scoring with step halving on the coefficients of a and b."""
    groups = by_feature(cells)
    lo, hi = FEATURES[model.feature][1:]
    k = len(model.a)
    best = log_likelihood(model, groups)
    for _ in range(iterations):
        gradient = [0.0] * (2 * k)
        information = [[0.0] * (2 * k) for _ in range(2 * k)]
        for value, rows in groups.items():
            a, b = model.midpoint_slope(value)
            g, info = score_and_information(a, b, rows)
            t = scaled(value, lo, hi)
            basis = [t**i for i in range(k)]
            for i in range(2 * k):
                gradient[i] += g[i // k] * basis[i % k]
                for j in range(2 * k):
                    information[i][j] += info[i // k][j // k] * basis[i % k] * basis[j % k]
        step = solve(information, gradient)
        old_a, old_b, scale = model.a, model.b, 1.0
        while scale > 1e-6:
            model.a = [c + scale * d for c, d in zip(old_a, step[:k])]
            model.b = [c + scale * d for c, d in zip(old_b, step[k:])]
            value = log_likelihood(model, groups)
            if value >= best:
                break
            scale /= 2
        else:
            model.a, model.b = old_a, old_b
            break
        improvement, best = value - best, value
        if improvement < 1e-9 * len(cells):
            break
    return model


def brier(predictions, samples):
    total = 0.0
    for p, sample in zip(predictions, samples):
        total += sum((p[k] - (sample[3] == k)) ** 2 for k in range(3))
    return total / len(samples)


def log_loss(predictions, samples):
    return -sum(math.log(max(p[sample[3]], 1e-12)) for p, sample in zip(predictions, samples)) / len(samples)


SCORE_BANDS = [(-math.inf, -400)] + [(x, x + 50) for x in range(-400, 400, 50)] + [(400, math.inf)]
MATERIAL_BANDS = [(0, 13), (13, 17), (17, 25), (25, 35), (35, 45), (45, 55), (55, 65), (65, 75), (75, 79)]


def band_name(lo, hi):
    if lo == -math.inf:
        return f"< {hi}"
    if hi == math.inf:
        return f">= {lo}"
    return f"{lo}..{hi - 1}"


def calibration(title, bands, key, samples, predictions, names):
    """Observed and predicted win and draw rates per band of key(sample)."""
    print(f"\n{title}")
    header = f"{'band':>10} {'n':>7}  W obs " + " ".join(f"{n:>7}" for n in names)
    print(header + "   D obs " + " ".join(f"{n:>7}" for n in names))
    for lo, hi in bands:
        rows = [i for i, sample in enumerate(samples) if lo <= key(sample) < hi]
        if not rows:
            continue
        line = f"{band_name(lo, hi):>10} {len(rows):>7}"
        for outcome_index in (0, 1):
            observed = sum(samples[i][3] == outcome_index for i in rows) / len(rows)
            line += f"  {observed:5.3f} " + " ".join(
                f"{sum(p[i][outcome_index] for i in rows) / len(rows):7.3f}" for p in predictions)
        print(line)


def cpp_snippet(model, games, clock):
    lo, hi = FEATURES[model.feature][1:]
    what = ("material: pawns 1, knights and bishops 3,\n// rooks 5, queens 9, both sides"
            if model.feature == "material" else "move: the full-move number of the position")

    def horner(name, coefficients):
        text = f"{coefficients[-1]:.6f}"
        for i, c in enumerate(reversed(coefficients[:-1])):
            text = f"{text if i == 0 else '(' + text + ')'} * t {'-' if c < 0 else '+'} {abs(c):.6f}"
        return f"    const double {name} = {text};"

    return "\n".join([
        f"// Win/draw/loss per mille for the side to move, fitted on {games} self-play games at {clock}.",
        f"// s: the score in centipawns (not a mate score); {what}.",
        f"inline void wdl_per_mille(int s, int {model.feature}, int& win, int& draw, int& loss) {{",
        f"    const double t = (2.0 * std::clamp({model.feature}, {lo}, {hi}) - {lo + hi}) / {hi - lo};",
        horner("a", model.a),
        horner("b", model.b),
        "    const double x = std::clamp(s, -4000, 4000);",
        "    win = int(std::lround(1000 / (1 + std::exp((a - x) / b))));",
        "    loss = int(std::lround(1000 / (1 + std::exp((a + x) / b))));",
        "    draw = 1000 - win - loss;",
        "}",
    ])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("games", nargs="+", help="match.mjs --json files")
    parser.add_argument("--min-ply", type=int, default=16, help="first ply sampled (default 16)")
    parser.add_argument("--degree", type=int, default=3, help="degree of a and b (default 3)")
    parser.add_argument("--every", type=int, default=5, help="hold out every K-th game (default 5)")
    parser.add_argument("--material-min", type=int, default=8, help="lower clamp of the material (default 8)")
    args = parser.parse_args()
    FEATURES["material"] = (1, args.material_min, 78)

    games, skipped, clocks = read_games(args.games)
    train, test = [], []
    for i, game in enumerate(games):
        (test if i % args.every == args.every - 1 else train).extend(samples_of(game, args.min_ply))
    results = [g["result"] for g in games]
    print(f"games {len(games)} (left out: {skipped or 'none'}), clock {', '.join(clocks)}")
    print(f"results: 1-0 {results.count('1-0')}, 1/2-1/2 {results.count('1/2-1/2')}, 0-1 {results.count('0-1')}")
    print(f"positions from ply {args.min_ply}: fit {len(train)}, held out {len(test)} (every {args.every}th game)")

    base = [sum(s[3] == k for s in train) / len(train) for k in range(3)]
    models = {
        "material": fit(Model("material", args.degree), tally(train, "material")),
        "move": fit(Model("move", args.degree), tally(train, "move")),
        "score": fit(Model("material", 0), tally(train, "material")),
    }
    predictions = {name: [m.predict(s) for s in test] for name, m in models.items()}
    predictions["base"] = [base] * len(test)

    print("\nheld-out games: Brier (W/D/L, lower is better) and log-loss")
    for name, p in predictions.items():
        print(f"  {name:>8}: Brier {brier(p, test):.5f}  log-loss {log_loss(p, test):.5f}")
    best = min(("material", "move"), key=lambda n: brier(predictions[n], test))
    print(f"\nchosen: {best} (lower held-out Brier)")
    for name in ("material", "move", "score"):
        m = models[name]
        print(f"  {name:>8}: a = {[round(c, 3) for c in m.a]}, b = {[round(c, 3) for c in m.b]} (powers 0.. of t)")

    names = ["material", "move", "score"]
    shown = [predictions[n] for n in names]
    calibration("held out, by score band (cp, side to move): observed and predicted rates",
                SCORE_BANDS, lambda s: s[0], test, shown, names)
    calibration("held out, |s| <= 400, by material band", MATERIAL_BANDS,
                lambda s: s[1] if abs(s[0]) <= 400 else -1, test, shown, names)
    print("\n" + cpp_snippet(models[best], len(games), ", ".join(clocks)))


if __name__ == "__main__":
    sys.exit(main())
