#!/usr/bin/env python3
"""Writes the matched deck pairs of the comparison: for every deck our netlist
(<name>.nsx) and the other simulator's (<name>.ckt), the same circuit and the
same outputs (our .save and its .print name the same nodes), and our netlist
saving every node, its default (all/<name>.nsx).

    write_decks.py OUTDIR [FAMILY:SIZE ...]     (default: every deck of the table)
"""
import os
import sys

# Family, sizes: ladder sections, mesh side, ring stages.
FAMILIES = {"ladder": (250, 1000, 4000), "mesh": (25, 50, 100), "ring": (11, 51, 101), "adder": (32,),
            "lcline": (250, 1000, 2000)}

# One inverter stage's delay is about 0.31 ns with these models, so a period
# of the ring is about 0.62 ns per stage.
RING_PERIOD_PER_STAGE = 0.62e-9
RING_PERIODS = 20
# The print step bounds both sides' steps. The other side steps onto every
# printed point and its period follows that step: of ring101 it reads 63.2 ns
# at 100 points a period, 61.5 ns at 400, where both sides read 61.1 ns at
# reltol 1e-6 and 4,000 points; ours, bound by its truncation error, reads
# 62.1 ns at 400. The runner tightens this step for the ring (RING_LADDER);
# this is where it starts.
RING_STEPS_PER_PERIOD = 400

MOS_MODELS = (
    ".model nch nmos level=1 vto=0.8 kp=5e-5 lambda=0.02 tox=4e-8 cgso=2e-10 cgdo=2e-10 cj=2e-4 pb=0.8",
    ".model pch pmos level=1 vto=-0.8 kp=2e-5 lambda=0.02 tox=4e-8 cgso=2e-10 cgdo=2e-10 cj=2e-4 pb=0.8",
)


# The ladder's and the mesh's source: three sines in series whose first four
# derivatives vanish at t=0, so the start from the operating point has no
# corner, and none follows (a pulse's 10 ns edges leave both sides'
# truncation errors near 1e-3 V at default tolerances). Both sides step at
# their 1 us print step here; the trapezoidal error grows with the square of
# the frequency, so the fundamental is slow enough that each side lands within
# about 1e-5 V of a 1e-8 s step run: a period over the ladder's run, half a
# period over the mesh's. Peak 0.99 V.
SOURCE_TERMS = ((0.6, 1), (-0.48, 2), (0.12, 3))  # amplitude, harmonic
SOURCE_HZ = {"ladder": 1e3, "mesh": 2.5e3}


def source(family, node):
    nodes = [node] + [f"src{k}" for k in range(1, len(SOURCE_TERMS))] + ["0"]
    return [f"v{k + 1} {nodes[k]} {nodes[k + 1]} sin(0 {amp:g} {harmonic * SOURCE_HZ[family]:g})"
            for k, (amp, harmonic) in enumerate(SOURCE_TERMS)]


# The other side's print line holds about 620 columns; it prints every node
# of a small deck, and of a large one the nodes nearest the source (where the
# waveforms are fastest) and an even sample of the rest.
PRINTED_NODES = 101
NEAREST_NODES = 20


def sample(nodes, probe):
    if len(nodes) <= PRINTED_NODES: return nodes
    stride = len(nodes) / (PRINTED_NODES - NEAREST_NODES)
    picked = nodes[:NEAREST_NODES] + [nodes[int(k * stride)] for k in range(PRINTED_NODES - NEAREST_NODES)]
    picked = list(dict.fromkeys(picked))
    return picked if probe in picked else picked + [probe]


def ladder(sections):
    """RC ladder, 1k and 1n per section, driven at n0; node n<i> after section i."""
    cards = source("ladder", "n0")
    for i in range(1, sections + 1):
        cards += [f"r{i} n{i - 1} n{i} 1k", f"c{i} n{i} 0 1n"]
    nodes = [f"n{i}" for i in range(sections + 1)]
    return f"rc ladder of {sections} sections", cards, nodes, (1e-6, 1e-3), f"n{sections // 2}"


def mesh(side):
    """side x side RC mesh, 1k between neighbours and 1n to ground at every
    node, driven at one corner through 1k."""
    name = lambda r, c: f"m{r}_{c}"
    cards = source("mesh", "in") + [f"rin in {name(0, 0)} 1k"]
    for r in range(side):
        for c in range(side):
            if c + 1 < side: cards.append(f"rh{r}_{c} {name(r, c)} {name(r, c + 1)} 1k")
            if r + 1 < side: cards.append(f"rv{r}_{c} {name(r, c)} {name(r + 1, c)} 1k")
            cards.append(f"c{r}_{c} {name(r, c)} 0 1n")
    nodes = ["in"] + [name(r, c) for r in range(side) for c in range(side)]
    return f"rc mesh {side}x{side}", cards, nodes, (1e-6, 200e-6), name(side // 2, side // 2)


def ring(stages):
    """Ring of level-1 CMOS inverters. The other simulator reads no initial
    conditions, so both sides start from the operating point with a current
    into the first node that is released at t=0. The current is more than the
    last stage can sink: it pins the first node above the supply, which breaks
    the loop's gain at the operating point."""
    # The supply is not named after its node: the other side would print both.
    cards = ["vsup vdd 0 dc 5", "iknock 0 n1 pulse(2m 0 0 1n 1n 1 2)"]
    for i in range(1, stages + 1):
        nxt = i % stages + 1
        cards += [f"mn{i} n{nxt} n{i} 0 0 nch l=2u w=4u", f"mp{i} n{nxt} n{i} vdd vdd pch l=2u w=10u",
                  f"c{i} n{nxt} 0 20f"]
    cards += list(MOS_MODELS)
    period = RING_PERIOD_PER_STAGE * stages
    nodes = ["vdd"] + [f"n{i}" for i in range(1, stages + 1)]
    return f"ring of {stages} cmos inverters", cards, nodes, (period / RING_STEPS_PER_PERIOD, period * RING_PERIODS), "n1"


# The adder's operands, one phase each: (a, b, carry in). The first phase is
# the operating point; in the second the carry runs through every bit.
# Further phases are left out for the other side's sake: on
# 0x55555555+0xAAAAAAAA after either of these it slows to a crawl, and just
# after the edges of 0x12345678+0x9ABCDEF0+1 it stalls ("zero time step");
# ours runs both.
ADDER_PHASES = ((0, 0, 0), (0xFFFFFFFF, 0, 1))
# A carry through all 32 bits takes about 45 ns with these models; a phase
# leaves the sums some 30 ns more to settle.
ADDER_FIRST_PHASE = 5e-9
ADDER_PHASE = 75e-9
ADDER_EDGE = 1e-9
ADDER_PRINT_STEP = 0.5e-9


def adder_phase_start(k):
    return 0.0 if k == 0 else ADDER_FIRST_PHASE + (k - 1) * ADDER_PHASE


def adder_bit_value(phase, operand, bit):
    value = ADDER_PHASES[phase][operand]
    return (value >> bit) & 1 if operand < 2 else value


def adder_input(name, node, levels):
    """A piecewise linear input stepping between 0 and 5 V at the phase
    boundaries, with a point only where its level changes."""
    points = [(0.0, 5.0 * levels[0])]
    for k in range(1, len(levels)):
        if levels[k] != levels[k - 1]:
            start = adder_phase_start(k)
            points += [(start, 5.0 * levels[k - 1]), (start + ADDER_EDGE, 5.0 * levels[k])]
    if len(points) == 1: return f"{name} {node} 0 dc {points[0][1]:g}"
    return f"{name} {node} 0 pwl(" + " ".join(f"{t:.6g} {v:g}" for t, v in points) + ")"


def adder_cell(k, a, b, c, s, cout):
    """One bit of a mirror adder (28 transistors): the inverted carry and sum,
    then an inverter each."""
    # No drain or source areas: the other side applies no junction
    # capacitance from them and ours does (some 18% slower carry), so with
    # them the two would not run the same circuit.
    n, p = "nch l=2u w=4u", "pch l=2u w=10u"
    x = lambda tag: f"{tag}_{k}"
    cob, sb = x("cob"), x("sb")
    fets = [  # drain gate source, and whether n-channel
        (cob, a, x("x1"), 1), (x("x1"), b, "0", 1), (cob, c, x("x2"), 1), (x("x2"), a, "0", 1), (x("x2"), b, "0", 1),
        (x("y1"), a, "vdd", 0), (cob, b, x("y1"), 0), (cob, c, x("y2"), 0), (x("y2"), a, "vdd", 0),
        (x("y2"), b, "vdd", 0),
        (sb, cob, x("z1"), 1), (x("z1"), a, "0", 1), (x("z1"), b, "0", 1), (x("z1"), c, "0", 1),
        (sb, a, x("z2"), 1), (x("z2"), b, x("z3"), 1), (x("z3"), c, "0", 1),
        (x("w1"), a, "vdd", 0), (x("w1"), b, "vdd", 0), (x("w1"), c, "vdd", 0), (sb, cob, x("w1"), 0),
        (x("w2"), a, "vdd", 0), (x("w3"), b, x("w2"), 0), (sb, c, x("w3"), 0),
        (s, sb, "0", 1), (s, sb, "vdd", 0), (cout, cob, "0", 1), (cout, cob, "vdd", 0)]
    cards = [f"m{k}_{j} {d} {g} {src} {'0' if nch else 'vdd'} {n if nch else p}"
             for j, (d, g, src, nch) in enumerate(fets)]
    return cards + [f"cl{k} {s} 0 10f", f"cc{k} {cout} 0 10f"]


def adder(bits):
    """Ripple-carry adder of mirror cells, level-1 CMOS as the ring, its
    operands stepping through ADDER_PHASES."""
    cards = ["vsup vdd 0 dc 5"]
    phases = range(len(ADDER_PHASES))
    for i in range(bits):
        cards.append(adder_input(f"va{i}", f"a{i}", [adder_bit_value(k, 0, i) for k in phases]))
        cards.append(adder_input(f"vb{i}", f"b{i}", [adder_bit_value(k, 1, i) for k in phases]))
    cards.append(adder_input("vcin", "c0", [ADDER_PHASES[k][2] for k in phases]))
    for i in range(bits):
        cards += adder_cell(i, f"a{i}", f"b{i}", f"c{i}", f"s{i}", f"c{i + 1}")
    cards += list(MOS_MODELS)
    nodes = [f"s{i}" for i in range(bits)] + [f"c{bits}"]
    return f"{bits}-bit cmos ripple adder", cards, nodes, (ADDER_PRINT_STEP, adder_phase_start(len(ADDER_PHASES))), "s0"


# The diode-loaded LC line: 1n and 0.4p a section (50 ohm, 20 ps a section),
# a diode to ground at every node that clamps the negative half wave and whose
# junction capacitance sharpens the positive one into a front as it travels.
# Driven through 50 ohm by a 1 GHz sine, ended in 50 ohm. Its default print
# step is the other side's default step bound; the runner tightens both.
LC_STOP = 5e-9
LC_STEP = 10e-12
LC_DIODE = ".model dline d is=1e-14 cjo=0.2p vj=0.7 m=0.5"


def lcline(sections):
    cards = ["vs in 0 sin(0 5 1g)", "rs in n0 50"]
    for i in range(1, sections + 1):
        cards += [f"l{i} n{i - 1} n{i} 1n", f"c{i} n{i} 0 0.4p", f"d{i} 0 n{i} dline"]
    cards += [f"rl n{sections} 0 50", LC_DIODE]
    nodes = [f"n{i}" for i in range(sections + 1)]
    return f"diode-loaded lc line of {sections} sections", cards, nodes, (LC_STEP, LC_STOP), f"n{sections // 2}"


BUILDERS = {"ladder": ladder, "mesh": mesh, "ring": ring, "adder": adder, "lcline": lcline}


def continued(head, items, width=100):
    """A card split over '+' lines, for the long print list."""
    lines, line = [], head
    for item in items:
        if len(line) + len(item) + 1 > width:
            lines.append(line)
            line = "+"
        line += " " + item
    lines.append(line)
    return lines


def write_pair(outdir, family, size, reltol=None, step=None, steps_per_period=None, tag=""):
    """Writes OUTDIR/<family><size><tag>/<family><size>.nsx and .ckt (a folder
    per deck, since our side writes its results beside the deck). reltol and
    step tighten both sides alike: step is the print step, which bounds the
    other side's steps, and our step bound too; steps_per_period sets a ring's
    print step. Answers the deck description the runner needs."""
    title, cards, nodes, (default_step, stop), probe = BUILDERS[family](size)
    if steps_per_period: default_step = default_step * RING_STEPS_PER_PERIOD / steps_per_period
    printed = sample(nodes, probe)
    name = f"{family}{size}"
    folder = os.path.join(outdir, name + tag)
    os.makedirs(folder, exist_ok=True)
    tran = f".tran {step or default_step:.4g} {stop:.4g}" + (f" 0 {step:.4g}" if step else "")
    options = f" reltol={reltol:g}" if reltol else ""
    probes = [f"v({n})" for n in printed]
    every = [title] + cards + [".options acct" + options, tran, ".end"]
    ours = [title] + cards + [".options acct" + options] + continued(".save", probes) + [tran, ".end"]
    theirs = ([title] + cards + [".options numdgt=10" + options] + continued(".print tran", probes) +
              [tran, ".status notime", ".end"])
    os.makedirs(os.path.join(folder, "all"), exist_ok=True)
    paths = {}
    for key, path, lines in (("ours", name + ".nsx", ours), ("theirs", name + ".ckt", theirs),
                             ("all", os.path.join("all", name + ".nsx"), every)):
        paths[key] = os.path.join(folder, path)
        with open(paths[key], "w") as f:
            f.write("\n".join(lines) + "\n")
    return {"name": name, "family": family, "size": size, "folder": folder, "ours": paths["ours"],
            "theirs": paths["theirs"], "all": paths["all"], "printed": printed, "probe": probe}


def all_decks():
    return [(family, size) for family, sizes in FAMILIES.items() for size in sizes]


def parse_selection(args):
    if not args: return all_decks()
    picked = []
    for arg in args:
        family, _, size = arg.partition(":")
        if family not in FAMILIES: sys.exit(f"unknown family {family!r}: one of {', '.join(FAMILIES)}")
        picked += [(family, int(size))] if size else [(family, s) for s in FAMILIES[family]]
    return picked


if __name__ == "__main__":
    if len(sys.argv) < 2: sys.exit(__doc__)
    for family, size in parse_selection(sys.argv[2:]):
        print(write_pair(sys.argv[1], family, size)["folder"])
