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
            "lcline": (250, 1000, 2000), "startup": (3,), "opamp": (25,), "bridge": (1000,), "inverters": (200,),
            "rlc": (2000,), "diffpair": (10001,), "pwlmesh": (50,)}


class Sweep:
    """A deck's analysis other than a transient: its card (the same on both
    sides) and the other side's print kind (tran, ac, dc, op)."""

    def __init__(self, kind, card):
        self.kind, self.card = kind, card

    def probes(self, node):
        # The other side prints a complex voltage as its two parts.
        return [f"vr({node})", f"vi({node})"] if self.kind == "ac" else [f"v({node})"]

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
SOURCE_HZ = {"ladder": 1e3, "mesh": 2.5e3, "opamp": 1e4}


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


# The decks below run at both sides' default settings, as a user's would: no
# tightening, each checked where both sides compute the same thing.

def startup(_):
    """The smallest run: what both sides cost before any circuit does."""
    return "start-up", ["v1 1 0 dc 1", "r1 1 0 1k"], ["1"], Sweep("op", ".op"), "1"


BIPOLAR_MODELS = (
    ".model qn npn is=1e-15 bf=150 vaf=80 cje=1p cjc=0.5p tf=0.3n",
    ".model qp pnp is=1e-15 bf=60 vaf=50 cje=1p cjc=0.5p tf=1n",
)


def opamp(_):
    """A bipolar op-amp of 25 transistors as a unity-gain follower, a 0.99 V
    10 kHz source at its input (the ladder's three sines): cascoded differential input with a mirror
    load (its beta helped), an emitter follower into a Miller-compensated
    pnp gain stage, a Darlington class AB output with its bias stack and
    current limits."""
    fets = [  # name collector base emitter model
        ("qpref", "pb", "pb", "vcc", "qp"), ("qnref", "nb", "nb", "vee", "qn"),  # bias reference
        ("qtail", "tail", "nb", "vee", "qn"),
        ("q1", "c1", "out", "e1", "qn"), ("q2", "c2", "in", "e2", "qn"),  # input pair; out is fed back
        ("q3", "ld", "cas", "c1", "qn"), ("q4", "o1", "cas", "c2", "qn"),  # cascodes
        ("qc1", "vcc", "vcc", "k1", "qn"), ("qc2", "k1", "k1", "cas", "qn"),  # their bias, two diodes down
        ("q5", "ld", "lb", "p5", "qp"), ("q6", "o1", "lb", "p6", "qp"), ("q7", "vee", "ld", "lb", "qp"),  # mirror load
        ("q10", "vee", "o1", "o1b", "qp"),  # emitter follower
        ("q9", "top", "o1b", "e9", "qp"), ("q8", "o2", "nb", "vee", "qn"),  # gain stage and its load
        ("q11", "top", "top", "d1", "qn"), ("q12", "d1", "d1", "d2", "qn"),  # output bias stack
        ("q13", "d2", "d2", "d3", "qn"), ("q14", "d3", "d3", "o2", "qn"),
        ("q15", "vcc", "top", "bn", "qn"), ("q16", "vcc", "bn", "ep", "qn"),  # upper Darlington
        ("q17", "vee", "o2", "bp", "qp"), ("q18", "vee", "bp", "en", "qp"),  # lower Darlington
        ("q19", "top", "ep", "out", "qn"), ("q20", "o2", "en", "out", "qp"),  # current limits
    ]
    cards = source("opamp", "in") + ["vcc vcc 0 dc 15", "vee vee 0 dc -15", "rref pb nb 28k",
             "re1 e1 tail 1k", "re2 e2 tail 1k", "rp5 vcc p5 500", "rp6 vcc p6 500", "rcas cas vee 28k",
             "ro1b vcc o1b 10k", "re9 vcc e9 100", "cc top o1 30p", "rlp ep out 20", "rln en out 20", "rb1 bn out 10k", "rb2 bp out 10k",
             "rload out 0 2k"]
    cards += [f"{n} {c} {b} {e} {m}" for n, c, b, e, m in fets] + list(BIPOLAR_MODELS)
    nodes = ["in", "out", "o1", "o1b", "o2", "top", "tail", "c1", "c2", "ld"]
    return "bipolar op-amp follower", cards, nodes, (0.1e-6, 300e-6), "out"


def bridge(microfarads):
    """A bridge rectifier from a floating 12 V 50 Hz winding (1 ohm) into a
    reservoir and a 100 ohm load, over ten periods: the diodes conduct in
    short bursts at each crest."""
    cards = ["vs a w 0 sin(0 12 50)", "rw w b 1", "rgnd b 0 1meg",
             "d1 a p drect", "d2 b p drect", "d3 0 a drect", "d4 0 b drect",
             f"cres p 0 {microfarads}u", "rload p 0 100", ".model drect d is=1e-14 n=1 rs=0.05 cjo=20p"]
    return f"bridge rectifier into {microfarads} uF", cards, ["a", "b", "p"], (20e-6, 200e-3), "p"


INVERTER_INPUT = "vin n0 0 pulse(0 5 1n 1n 1n 30n 200n)"


def inverters(count):
    """Level-1 CMOS inverters (the ring's) in two chains of half the count
    from one input, each stage loaded with 20 fF in the first chain and
    40 fF in the second, an input pulse running down both and back. (One
    chain of 200 leaves the other side's operating point stuck in its gate
    voltage limiting from about 150 stages on.)"""
    cards = ["vsup vdd 0 dc 5", INVERTER_INPUT]
    half = count // 2
    nodes = ["n0"]
    for chain, load in (("a", "20f"), ("b", "40f")):
        node = lambda i: f"{chain}{i}" if i else "n0"
        for i in range(1, half + 1):
            cards += [f"mn{chain}{i} {node(i)} {node(i - 1)} 0 0 nch l=2u w=4u",
                      f"mp{chain}{i} {node(i)} {node(i - 1)} vdd vdd pch l=2u w=10u", f"c{chain}{i} {node(i)} 0 {load}"]
        nodes += [node(i) for i in range(1, half + 1)]
    cards += list(MOS_MODELS)
    return f"{count} cmos inverters in two chains", cards, nodes, (0.05e-9, 160e-9), f"b{half}"


# 250 points a decade from 1 kHz to 10 MHz: 1,001 in all.
RLC_AC = ".ac dec 250 1k 10meg"


def rlc(sections):
    """An RLC ladder, 1 uH in series and 1 nF with 20k (its loss) to ground
    a section, matched at its end (31.6 ohm), swept in AC: it passes below
    some 5 MHz."""
    cards = ["vs in 0 ac 1", "rs in n0 31.6"]
    for i in range(1, sections + 1):
        cards += [f"l{i} n{i - 1} n{i} 1u", f"c{i} n{i} 0 1n", f"r{i} n{i} 0 20k"]
    cards.append(f"rl n{sections} 0 31.6")
    nodes = [f"n{i}" for i in range(sections + 1)]
    return f"rlc ladder of {sections} sections", cards, nodes, Sweep("ac", RLC_AC), f"n{sections // 2}"


def diffpair(points):
    """A bipolar differential pair with emitter resistors and a mirror tail,
    its input swept in DC across the range where it switches."""
    cards = ["vcc vcc 0 dc 10", "vee vee 0 dc -10", "vin in 0 dc 0", "q1 c1 in e1 qn", "q2 c2 0 e2 qn",
             "re1 e1 tail 100", "re2 e2 tail 100", "rc1 vcc c1 5k", "rc2 vcc c2 5k", "rref vcc nb 9.3k",
             "qref nb nb vee qn", "qtail tail nb vee qn", BIPOLAR_MODELS[0]]
    step = 0.4 / (points - 1)
    sweep = Sweep("dc", f".dc vin -0.2 0.2 {step:.6g}")
    return f"bipolar differential pair, {points} points", cards, ["c1", "c2", "e1", "e2", "tail"], sweep, "c2"


def pwlmesh(side):
    """The RC mesh (1k, 1n), driven at a corner by a piecewise linear source
    of slow ramps, over 10,000 print steps."""
    title, cards, nodes, _, probe = mesh(side)
    cards = [c for c in cards if not c.startswith("v")]
    cards.insert(0, "v1 in 0 pwl(0 0 100u 1 300u 1 400u -0.5 600u -0.5 800u 0.2 1m 0.2)")
    return f"rc mesh {side}x{side}, piecewise linear source", cards, nodes, (0.1e-6, 1e-3), probe


BUILDERS = {"ladder": ladder, "mesh": mesh, "ring": ring, "adder": adder, "lcline": lcline, "startup": startup,
            "opamp": opamp, "bridge": bridge, "inverters": inverters, "rlc": rlc, "diffpair": diffpair,
            "pwlmesh": pwlmesh}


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
    title, cards, nodes, analysis, probe = BUILDERS[family](size)
    printed = sample(nodes, probe)
    name = f"{family}{size}"
    folder = os.path.join(outdir, name + tag)
    os.makedirs(folder, exist_ok=True)
    if isinstance(analysis, Sweep):
        sweep, card = analysis, analysis.card
    else:
        default_step, stop = analysis
        if steps_per_period: default_step = default_step * RING_STEPS_PER_PERIOD / steps_per_period
        sweep = Sweep("tran", f".tran {step or default_step:.4g} {stop:.4g}" + (f" 0 {step:.4g}" if step else ""))
        card = sweep.card
    options = f" reltol={reltol:g}" if reltol else ""
    probes = [f"v({n})" for n in printed]
    every = [title] + cards + [".options acct" + options, card, ".end"]
    ours = [title] + cards + [".options acct" + options] + continued(".save", probes) + [card, ".end"]
    theirs = ([title] + cards + [".options numdgt=10" + options] +
              continued(f".print {sweep.kind}", [p for n in printed for p in sweep.probes(n)]) +
              [card, ".status notime", ".end"])
    os.makedirs(os.path.join(folder, "all"), exist_ok=True)
    paths = {}
    for key, path, lines in (("ours", name + ".nsx", ours), ("theirs", name + ".ckt", theirs),
                             ("all", os.path.join("all", name + ".nsx"), every)):
        paths[key] = os.path.join(folder, path)
        with open(paths[key], "w") as f:
            f.write("\n".join(lines) + "\n")
    return {"name": name, "family": family, "size": size, "folder": folder, "ours": paths["ours"],
            "theirs": paths["theirs"], "all": paths["all"], "printed": printed, "probe": probe, "kind": sweep.kind}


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
