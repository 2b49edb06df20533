#!/usr/bin/env python3
"""Writes the two Trevalor reports of the example game Kestrel4.

The game is seen by the Velthari over turns 23 and 24 of a galaxy of size
160. Both reports come from one invented galaxy, so that the planets of
turn 23 stand at the same positions in turn 24: the map file built on the
first run numbers them, and the second run keeps those numbers and adds the
planets that only turn 24 shows.

    python3 examples/make_game.py      # rewrites examples/turn1.rep, turn2.rep

The reports are checked in; run this only to change the example game, then
regenerate the expected results (see README.md).
"""

import math
import os
import random

GAME = "Kestrel4"
OWN = "Velthari"
GALAXY = 160
HALF = GALAXY // 2
RACES = ["Quarrl", "Drimmok", "Sessanth", "Obrevi", "Kaltrune", "Maziri",
         "Thuvok", "Pellinar"]
MAP_COLUMNS = 72
MAP_ROWS = 45

# Where each race lives; the Velthari sit in the south-west quarter.
CENTRES = {
    OWN: (-30.0, -20.0),
    "Quarrl": (8.0, -38.0),
    "Drimmok": (-58.0, 22.0),
    "Sessanth": (22.0, 18.0),
    "Obrevi": (38.0, -58.0),
    "Kaltrune": (-22.0, 42.0),
    "Maziri": (46.0, 44.0),
}
PLANETS_PER_RACE = {OWN: 11, "Quarrl": 10, "Drimmok": 8, "Sessanth": 8,
                    "Obrevi": 6, "Kaltrune": 6, "Maziri": 5}
FREE_PLANETS = 185

SYLLABLES = ["ar", "bel", "cor", "dun", "el", "fen", "gar", "hal", "is", "jor",
             "kel", "lor", "mar", "nim", "or", "pel", "quin", "ras", "sel",
             "tor", "ul", "vek", "wyn", "xan", "yl", "zor", "ath", "bri", "cal",
             "dra", "esk", "fir", "gol", "hen", "ith", "kar", "lum", "mir",
             "nox", "ost", "pyr", "rin", "sk", "tav", "ur", "vol"]


def fixed(value):
    return "%.2f" % value


class Planet:
    def __init__(self, name, x, y, size, resources, owner):
        self.name = name
        self.x = x  # source frame: from the middle, y upwards
        self.y = y
        self.size = size
        self.resources = resources
        self.owner = owner  # None for a free planet
        self.seen_on = None  # turn a race's planet was last looked at closely
        self.population = 0.0
        self.industry = 0.0
        self.capital = 0.0
        self.materials = 0.0
        self.colonists = 0.0
        self.production = "Cap"

    def xs(self):
        return fixed(self.x)

    def ys(self):
        return fixed(self.y)

    def distance(self, other):
        return math.hypot(self.x - other.x, self.y - other.y)


class Galaxy:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.planets = []
        self.used_names = set()

    def new_name(self):
        while True:
            parts = self.rng.randint(2, 3)
            name = "".join(self.rng.choice(SYLLABLES) for _ in range(parts))
            if len(name) < 5 or len(name) > 11:
                continue
            name = name.capitalize()
            # The fleet tables print names shortened (see short()); every
            # shortened name must still lead back to one planet only.
            if all(not other[2:].startswith(short(name)) and
                   not name[2:].startswith(short(other)) for other in self.used_names):
                self.used_names.add(name)
                return name

    def free_spot(self, cx, cy, spread):
        for _ in range(1000):
            x = round(self.rng.gauss(cx, spread), 2) if spread else round(
                self.rng.uniform(-HALF + 3, HALF - 3), 2)
            y = round(self.rng.gauss(cy, spread), 2) if spread else round(
                self.rng.uniform(-HALF + 3, HALF - 3), 2)
            if abs(x) > HALF - 3 or abs(y) > HALF - 3:
                continue
            if all(math.hypot(x - p.x, y - p.y) > 3.2 for p in self.planets):
                return x, y
        raise RuntimeError("galaxy too crowded")

    def add(self, owner, cx, cy, spread, home=False):
        x, y = (cx, cy) if home else self.free_spot(cx, cy, spread)
        if home:
            size, resources = 1000.0, 10.0
        else:
            size = round(self.rng.choice([self.rng.uniform(20, 300),
                                          self.rng.uniform(200, 1400)]), 2)
            resources = round(self.rng.uniform(0.2, 9.5), 2)
        planet = Planet(self.new_name(), x, y, size, resources, owner)
        self.planets.append(planet)
        if owner:
            self.settle(planet, home)
        return planet

    def settle(self, planet, home=False, fresh=False):
        rng = self.rng
        if fresh:
            planet.population = round(min(planet.size, rng.uniform(8, 30)), 2)
            planet.industry = 0.0
        elif home:
            planet.population = 1000.0
            planet.industry = round(rng.uniform(780, 1000), 2)
        else:
            planet.population = round(planet.size * rng.uniform(0.35, 1.0), 2)
            planet.industry = round(planet.population * rng.uniform(0.0, 0.9), 2)
        planet.capital = round(rng.uniform(0, 40), 2)
        planet.materials = round(rng.uniform(0, 90), 2)
        planet.colonists = round(rng.uniform(0, 12), 2)
        planet.production = rng.choice(["Cap", "Mat", "Drive", "Weapons",
                                        "Shields", "Cargo"])


def build_galaxy():
    galaxy = Galaxy(20231)
    for race, count in PLANETS_PER_RACE.items():
        cx, cy = CENTRES[race]
        galaxy.add(race, cx, cy, 0, home=True)
        for _ in range(count - 1):
            galaxy.add(race, cx, cy, 11.0)
    for _ in range(FREE_PLANETS):
        galaxy.add(None, 0, 0, 0)
    return galaxy


def short(name):
    """A planet name as the fleet tables print it: without its first two
    characters, cut to eight."""
    return name[2:10]


class Report:
    """One turn's report text, built line by line."""

    def __init__(self):
        self.lines = []

    def add(self, *lines):
        self.lines.extend(lines)

    def text(self, end_mark=False):
        body = "".join(line + "\r\n" for line in self.lines)
        return body + ("\x1a" if end_mark else "")


# --- the fleets -----------------------------------------------------------

# Ship designs: name, drive, armament, weapons, shields, cargo.
OWN_DESIGNS = [
    ("Gnat", 1.00, 0, 0.00, 0.00, 0.00),
    ("Courier", 4.50, 0, 0.00, 1.00, 2.00),
    ("Hauler", 6.00, 0, 0.00, 2.00, 10.00),
    ("Settler", 5.00, 0, 0.00, 1.00, 8.00),
    ("Lancer", 8.50, 2, 3.20, 4.00, 0.00),
    ("Bastion", 14.00, 4, 5.00, 16.50, 0.00),
]
RACE_DESIGNS = {
    "Quarrl": [("Spiker", 6.00, 2, 2.50, 3.00, 0.00),
               ("Dreadmaw", 18.00, 3, 6.00, 14.00, 0.00),
               ("Crate", 4.00, 0, 0.00, 0.00, 6.00)],
    "Drimmok": [("Mole", 3.00, 1, 1.00, 1.50, 0.00),
                ("Burrower", 9.00, 2, 3.00, 6.00, 2.00)],
    "Sessanth": [("Skiff", 2.00, 0, 0.00, 0.00, 1.00),
                 ("Coil", 10.00, 4, 2.00, 8.00, 0.00),
                 ("Seeker", 1.00, 0, 0.00, 0.00, 0.00)],
    "Obrevi": [("Barge", 8.00, 0, 0.00, 2.00, 20.00)],
    "Kaltrune": [("Pike", 5.00, 1, 4.00, 2.00, 0.00)],
}
TECH = {OWN: (3.10, 2.45, 2.05, 1.60), "Quarrl": (2.80, 2.90, 2.20, 1.30),
        "Drimmok": (2.10, 1.75, 1.90, 1.40), "Sessanth": (3.40, 2.10, 2.60, 2.05),
        "Obrevi": (1.80, 1.20, 1.35, 2.60), "Kaltrune": (2.35, 2.00, 1.55, 1.10),
        "Maziri": (1.40, 1.10, 1.20, 1.15), "Thuvok": (1.00, 1.00, 1.00, 1.00),
        "Pellinar": (1.25, 1.05, 1.10, 1.00)}


def design_of(race, type_name):
    for design in RACE_DESIGNS.get(race, OWN_DESIGNS if race == OWN else []):
        if design[0] == type_name:
            return design
    raise KeyError(type_name)


def ship_mass(design, load=0.0):
    _, drive, arms, weapons, shields, cargo = design
    mass = drive + shields + cargo + (weapons * (1 + (arms - 1) / 2.0) if arms else 0.0)
    return mass + load


def group_columns(race, type_name, load=0.0):
    """Speed, armament, weapons, shields and mass of one ship of a type, as
    a race's group tables show them."""
    design = design_of(race, type_name)
    _, drive, arms, weapons, shields, _ = design
    tech = TECH[race]
    mass = ship_mass(design, load)
    speed = 20.0 * drive * tech[0] / mass if drive else 0.0
    shown_shields = shields * tech[2] * 3.11 / mass ** (1 / 3.0) if shields else 0.0
    return (fixed(speed), str(arms), fixed(weapons * tech[1]), fixed(shown_shields),
            fixed(mass))


def group_header():
    return " #  N             V      A    W      S      M      L"


def other_group_header():
    return " #  N             V      A    W      S      M      D"


def battle_line(race, count, type_name, left, load=0.0):
    v, a, w, s, m = group_columns(race, type_name, load)
    return "%2d  %-10s %6s %4s %6s %6s %6s %3d" % (count, type_name, v, a, w, s, m, left)


def other_group_line(race, count, type_name, planet, load=0.0):
    v, a, w, s, m = group_columns(race, type_name, load)
    return "%2d  %-10s %6s %4s %6s %6s %6s  %s" % (count, type_name, v, a, w, s, m, planet)


# --- one report -----------------------------------------------------------

class Turn:
    def __init__(self, galaxy, number, own_planets, in_view=None, blurred=()):
        self.galaxy = galaxy
        self.blurred = blurred  # shown as positions only, however near
        self.number = number
        self.own = own_planets
        self.in_view = in_view  # the planets the scanners reach; all near ones when None

    def nearest_own(self, planet):
        return min(planet.distance(p) for p in self.own)

    def classify(self):
        """Sorts the galaxy's planets into the report's tables and gives every
        listed planet the name the report shows for it."""
        own, races, uninhabited, unidentified = [], {}, [], []
        for planet in self.galaxy.planets:
            if planet.owner == OWN:
                own.append(planet)
                continue
            d = self.nearest_own(planet)
            if (d > 60.0) if self.in_view is None else planet not in self.in_view:
                continue  # beyond the scanners: not in the report at all
            if d <= 33.0 and planet not in self.blurred:
                if planet.owner:
                    races.setdefault(planet.owner, []).append((planet, False))
                else:
                    uninhabited.append(planet)
            elif planet.owner and planet.seen_on is not None:
                races.setdefault(planet.owner, []).append((planet, True))
            else:
                unidentified.append(planet)
        self.own_listed = own
        self.races = races
        self.uninhabited = uninhabited
        self.unidentified = unidentified
        # Nearest first: named free planets and bare positions come mixed.
        others = [(p, True) for p in uninhabited] + [(p, False) for p in unidentified]
        others.sort(key=lambda e: self.nearest_own(e[0]))
        self.others = others
        self.shown_name = {}
        for planet in own + [p for e in races.values() for p, _ in e] + uninhabited:
            self.shown_name[planet] = planet.name
        label = 0
        for planet, known in others:
            if not known:
                label += 1
                self.shown_name[planet] = "U-%d" % label
        self.listed = list(self.shown_name)

    def named(self, planet):
        """A planet the report lists under its own name, so the converter can
        look it up by name."""
        assert self.shown_name.get(planet) == planet.name, planet.name
        return planet


def planet_tables(report, turn):
    own, races = turn.own_listed, turn.races
    home = own[0]
    report.add("Your Worlds", "",
               "     X        Y        R        S        P        I        $"
               "        M        C     P")
    for planet in sorted(own, key=lambda p: (p is not home, p.name)):
        mark = "* " if planet is home else "  "
        report.add("%s%-11s %7s %8s %8s %8s %8s %8s %8s %8s %8s  %s" % (
            mark, planet.name, planet.xs(), planet.ys(), fixed(planet.resources),
            fixed(planet.size), fixed(planet.population), fixed(planet.industry),
            fixed(planet.capital), fixed(planet.materials), fixed(planet.colonists),
            planet.production))
    report.add("")
    for race in RACES:
        if race not in races:
            continue
        report.add(race + " Worlds")
        for planet, old in sorted(races[race], key=lambda e: e[0].name):
            head = "%-11s %7s %8s %8s %8s %8s %8s" % (
                planet.name, planet.xs(), planet.ys(), fixed(planet.resources),
                fixed(planet.size), fixed(planet.population), fixed(planet.industry))
            if old:
                report.add("%s  (%d)" % (head, planet.seen_on))
            else:
                report.add("%s %8s %8s %8s  %s" % (
                    head, fixed(planet.capital), fixed(planet.materials),
                    fixed(planet.colonists), planet.production))
        report.add("")
    report.add("Other Worlds")
    for planet, known in turn.others:
        if known:
            report.add("%-11s %7s %8s %8s %8s" % (
                planet.name, planet.xs(), planet.ys(), fixed(planet.resources),
                fixed(planet.size)))
        else:
            report.add("%-11s %7s %8s" % (turn.shown_name[planet], planet.xs(), planet.ys()))
    report.add("")


def map_cell(x, y):
    """Row and column (from 0) of the map cell that holds a position."""
    col = min(MAP_COLUMNS - 1, int((x + HALF) * MAP_COLUMNS / GALAXY))
    row = min(MAP_ROWS - 1, int((HALF - y) * MAP_ROWS / GALAXY))
    return row, col


def text_map(report, turn, groups):
    """The source map of the whole galaxy: 72 columns by 45 rows between two
    frame lines, blanks packed into tabs as the report writer does."""
    cells = [[" "] * MAP_COLUMNS for _ in range(MAP_ROWS)]
    for planet in turn.listed:
        row, col = map_cell(planet.x, planet.y)
        if planet.owner == OWN:
            mark = "*"
        elif turn.shown_name[planet] != planet.name:
            mark = "."
        elif planet.owner:
            mark = "+"
        else:
            mark = "o"
        cells[row][col] = mark
    for row, col in groups:
        assert cells[row][col] == " ", (row, col)
        cells[row][col] = "-"
    report.add("Map", "",
               "   -80.00, 80.00" + " " * 44 + "80.00, 80.00",
               "-" * MAP_COLUMNS)
    for row in cells:
        report.add(pack_tabs("".join(row).rstrip()))
    report.add("-" * MAP_COLUMNS,
               "   -80.00, -80.00" + " " * 43 + "80.00, -80.00", "")


def pack_tabs(row):
    """Replaces every run of two or more blanks that reaches a tab stop (every
    eight columns) by a tab."""
    out = []
    col = 0
    pending = 0
    for i, ch in enumerate(row):
        if ch == " ":
            pending += 1
            col += 1
            if col % 8 == 0:
                # A lone blank before a stop stays a blank unless the run
                # goes on past the stop.
                further = i + 1 < len(row) and row[i + 1] == " "
                out.append("\t" if pending >= 2 or further else " ")
                pending = 0
            continue
        out.append(" " * pending)
        pending = 0
        out.append(ch)
        col += 1
    out.append(" " * pending)
    return "".join(out)


def free_cells_near(turn, rng, count, centre):
    """Map cells for groups in space: empty cells around `centre`."""
    taken = {map_cell(p.x, p.y) for p in turn.listed}
    cells = []
    while len(cells) < count:
        x = rng.gauss(centre[0], 22.0)
        y = rng.gauss(centre[1], 22.0)
        if abs(x) >= HALF or abs(y) >= HALF:
            continue
        cell = map_cell(x, y)
        if cell not in taken:
            taken.add(cell)
            cells.append(cell)
    return cells


def check_short_names(turn, shown):
    """Every shortened name must complete to one planet of the report only."""
    names = list(turn.shown_name.values())
    for text in shown:
        matches = [n for n in names if len(n) >= 2 + len(text) and n[2:2 + len(text)] == text]
        assert len(matches) == 1, (text, matches)


def report_head(report, number):
    report.add("Nebrix Trevalor %s Turn %d Report %s" % (GAME, number, OWN), "")


def player_status(report, own_planets):
    population = sum(p.population for p in own_planets)
    industry = sum(p.industry for p in own_planets)
    tech = TECH[OWN]
    report.add("Player Status", "",
               "               D        W        S        C",
               "%-10s %8s %8s %8s %8s" % ((OWN,) + tuple(fixed(t) for t in tech)),
               "Planets:      %d" % len(own_planets),
               "Population:   %s" % fixed(population),
               "Industry:     %s" % fixed(industry),
               "")


def intelligence(report, relations, last_seen):
    report.add("Intelligence Information", "",
               "Race            D        W        S        C     R      Turn")
    for race in RACES:
        tech = TECH[race]
        report.add("%-11s %8s %8s %8s %8s  %-5s %4d" % (
            (race,) + tuple(fixed(t) for t in tech) + (relations[race], last_seen[race])))
    report.add("")


def ship_designs(report):
    report.add("Your Ship Designs", "",
               "N              D      A      W       S       C")
    for name, drive, arms, weapons, shields, cargo in OWN_DESIGNS:
        report.add("%-10s %6s %5d %7s %7s %7s" % (
            name, fixed(drive), arms, fixed(weapons), fixed(shields), fixed(cargo)))
    report.add("")


def battle(report, turn, planet, tables, shots):
    """tables: (title, race, [(count, type, left)]); shots: protocol lines."""
    report.add("Battle at %s" % turn.named(planet).name, "")
    for title, race, groups in tables:
        report.add(title, "", group_header())
        for count, type_name, left in groups:
            report.add(battle_line(race, count, type_name, left))
        report.add("")
    report.add("Shots fired in this battle:")
    report.add(*shots)
    report.add("")


def bombings(report, turn, lines):
    report.add("Bombings", "", " O         N              P        I        $"
               "        M        C        P")
    for owner, planet, prod in lines:
        report.add("%-9s %-11s %8s %8s %8s %8s %8s %8s" % (
            owner, turn.named(planet).name, fixed(planet.population),
            fixed(planet.industry), fixed(planet.capital), fixed(planet.materials),
            fixed(planet.colonists), fixed(prod)))
    report.add("")


def incoming(report, turn, lines):
    report.add("Incoming Groups", "", " O          D           R       S       M")
    for origin, target, distance, speed, mass in lines:
        check_short_names(turn, [short(turn.named(origin).name),
                                 short(turn.named(target).name)])
        report.add("%-10s %-10s %7s %7s %7s" % (short(origin.name), short(target.name),
                                                fixed(distance), fixed(speed), fixed(mass)))
    report.add("")


def routes(report, turn, rows):
    report.add("Routing Table", "", " N          $          M          C          E")
    for row in rows:
        check_short_names(turn, [short(turn.named(c).name) for c in row if c])
        report.add(" ".join("%-10s" % (short(c.name) if c else "-") for c in row).rstrip())
    report.add("")


def production(report, turn, rows):
    report.add("Ships in Production", "", "N            P           C        U")
    for planet, type_name, cost, done in rows:
        report.add("%-11s  %-10s %7s %6s" % (turn.named(planet).name, type_name,
                                            fixed(cost), fixed(done)))
    report.add("")


def your_groups(report, turn, rows):
    report.add("Your Groups", "",
               " G    #  T            D      W      S      C   T     Q     D"
               "           R")
    tech = TECH[OWN]
    for number, count, type_name, cargo, load, planet, distance in rows:
        check_short_names(turn, [short(turn.named(planet).name)])
        design = design_of(OWN, type_name)
        shown = [t if c else 0.0 for t, c in zip(tech, (design[1], design[3], design[4],
                                                        design[5]))]
        report.add("%2d  %3d  %-10s %6s %6s %6s %6s  %-3s %6s  %-10s %6s" % (
            number, count, type_name, fixed(shown[0]), fixed(shown[1]), fixed(shown[2]),
            fixed(shown[3]), cargo, fixed(load) if load else "0", short(planet.name),
            fixed(distance) if distance else "0"))
    report.add("")


def other_groups(report, tables):
    for race, groups in tables:
        report.add("%s Groups" % race, "", other_group_header())
        for count, type_name, planet, load in groups:
            report.add(other_group_line(race, count, type_name,
                                        planet.name if planet else "-", load))
        report.add("")


# --- the two turns ----------------------------------------------------------

def main():
    galaxy = build_galaxy()
    planets = galaxy.planets
    by_owner = {}
    for planet in planets:
        by_owner.setdefault(planet.owner, []).append(planet)
    own = by_owner[OWN]
    home = own[0]
    quarrl = by_owner["Quarrl"]

    def nearest(origin, candidates, skip=()):
        return min((p for p in candidates if p not in skip and p is not origin),
                   key=origin.distance)

    # The Velthari border world nearest to the Quarrl home; the Quarrl world
    # nearest to the Velthari home, and its nearest neighbour.
    border = min(own[1:], key=lambda p: p.distance(quarrl[0]))
    quarrl_front = min(quarrl[1:], key=lambda p: p.distance(home))
    second_quarrl = nearest(quarrl_front, quarrl[1:])
    drimmok_front = min(by_owner["Drimmok"], key=home.distance)
    sessanth_front = min(by_owner["Sessanth"], key=home.distance)

    # Race planets looked at closely on earlier turns.
    rng = random.Random(77)
    for planet in planets:
        if planet.owner and planet.owner != OWN:
            planet.seen_on = rng.choice([None, None, 17, 19, 20, 21, 22])
    for planet in (second_quarrl, drimmok_front, sessanth_front):
        planet.seen_on = planet.seen_on or 22

    # ---- turn 23 ----------------------------------------------------------
    # The Quarrl bombed the border world; the Velthari wiped the Quarrl front world. Both are
    # listed as free worlds now; the bombing table shows what they held.
    bombing_rows = [
        (OWN, border, round(border.industry * 0.25 + border.population * 0.75, 2)),
        ("Quarrl", quarrl_front, round(quarrl_front.industry * 0.25 + quarrl_front.population * 0.75, 2)),
    ]
    own_t1 = [p for p in own if p is not border]
    border.owner = None
    quarrl_front.owner = None
    turn = Turn(galaxy, 23, own_t1)
    turn.classify()
    near_free = nearest(home, turn.uninhabited)

    r = Report()
    report_head(r, 23)
    r.add("Your Orders", "",
          "s 7 %s" % second_quarrl.name,
          "p %s Lancer" % home.name,
          "r %s MAT %s" % (home.name, own_t1[2].name),
          "@ Quarrl", "Your fleet will not pass %s." % border.name, "@", "")
    r.add("GLOBAL Messages", "",
          "Quarrl: %s is ours by right. Leave the southern lanes." % quarrl_front.name,
          "Sessanth: We trade with all who trade fairly.",
          "Drimmok: the tunnels remember.",
          "Velthari: Any race that bombs our worlds will meet the Bastions.",
          "")
    player_status(r, own_t1)
    relations = {race: "Peace" for race in RACES}
    relations["Quarrl"] = "War"
    relations["Drimmok"] = "War"
    last_seen = {race: 23 for race in RACES}
    last_seen.update({"Thuvok": 14, "Pellinar": 19})
    intelligence(r, relations, last_seen)
    ship_designs(r)
    battle(r, turn, border, [
        ("Your Groups", OWN, [(2, "Lancer", 0), (1, "Gnat", 0), (1, "Hauler", 1)]),
        ("Quarrl Groups", "Quarrl", [(4, "Spiker", 3), (1, "Dreadmaw", 1)]),
    ], ["Quarrl Spiker fires on Velthari Lancer : Destroyed",
        "Velthari Lancer fires on Quarrl Spiker : Destroyed",
        "Quarrl Dreadmaw fires on Velthari Lancer : Destroyed",
        "Quarrl Spiker fires on Velthari Gnat : Destroyed"])
    battle(r, turn, quarrl_front, [
        ("Your Groups", OWN, [(3, "Lancer", 3), (1, "Bastion", 1)]),
        ("Quarrl Groups", "Quarrl", [(2, "Spiker", 0), (3, "Crate", 1)]),
        ("Sessanth Groups", "Sessanth", [(1, "Skiff", 1)]),
    ], ["Velthari Bastion fires on Quarrl Spiker : Destroyed",
        "Quarrl Spiker fires on Velthari Lancer : Shields",
        "Velthari Lancer fires on Quarrl Spiker : Destroyed",
        "Velthari Lancer fires on Quarrl Crate : Destroyed",
        "Velthari Lancer fires on Quarrl Crate : Destroyed"])
    battle(r, turn, drimmok_front, [
        ("Drimmok Groups", "Drimmok", [(6, "Mole", 2), (2, "Burrower", 0)]),
        ("Sessanth Groups", "Sessanth", [(2, "Coil", 1)]),
    ], ["Sessanth Coil fires on Drimmok Mole : Destroyed",
        "Drimmok Burrower fires on Sessanth Coil : Destroyed",
        "Sessanth Coil fires on Drimmok Burrower : Destroyed"])
    bombings(r, turn, bombing_rows)
    map_rng = random.Random(5)
    text_map(r, turn, free_cells_near(turn, map_rng, 9, (-25.0, -25.0)))
    incoming(r, turn, [
        (second_quarrl, border, 14.62, 6.83, 31.50),
        (nearest(border, [p for p in quarrl if turn.shown_name.get(p) == p.name],
                 skip=(quarrl_front, second_quarrl)), own_t1[1], 22.07, 3.90, 12.75),
    ])
    planet_tables(r, turn)
    routes(r, turn, [
        (home, own_t1[2], own_t1[3], near_free, None),
        (own_t1[4], None, home, None, None),
        (own_t1[5], home, None, own_t1[1], own_t1[6]),
    ])
    production(r, turn, [(home, "Lancer", 24.10, 0.37), (own_t1[3], "Settler", 9.45, 0.82),
                         (own_t1[1], "Gnat", 1.00, 0.00)])
    your_groups(r, turn, [
        (1, 1, "Gnat", "-", 0, home, 0),
        (2, 4, "Lancer", "-", 0, home, 0),
        (3, 1, "Bastion", "-", 0, home, 0),
        (4, 2, "Hauler", "MAT", 9.80, own_t1[2], 11.42),
        (5, 1, "Settler", "COL", 7.50, near_free, 6.08),
        (6, 3, "Lancer", "-", 0, quarrl_front, 0),
        (7, 1, "Bastion", "-", 0, quarrl_front, 0),
        (8, 1, "Courier", "CAP", 1.25, own_t1[5], 0),
        (9, 1, "Hauler", "-", 0, border, 0),
        (10, 2, "Gnat", "-", 0, own_t1[6], 3.75),
        (11, 5, "Lancer", "-", 0, own_t1[4], 0),
    ])
    other_groups(r, [
        ("Quarrl", [(3, "Spiker", border, 0), (1, "Dreadmaw", border, 0),
                    (1, "Crate", quarrl_front, 0), (2, "Spiker", second_quarrl, 0),
                    (4, "Crate", second_quarrl, 5.5)]),
        ("Drimmok", [(2, "Burrower", drimmok_front, 0), (2, "Mole", drimmok_front, 0)]),
        ("Sessanth", [(1, "Skiff", quarrl_front, 0.5), (1, "Coil", drimmok_front, 0),
                      (2, "Seeker", None, 0)]),
        ("Obrevi", [(1, "Barge", sessanth_front, 12.0)]),
    ])
    turn1 = r.text()
    first = turn
    summary(turn)

    # ---- turn 24 ----------------------------------------------------------
    # The Velthari settle the Quarrl front world, a free world near home and an outpost in the
    # north-west, which brings planets into view that turn 23 never listed;
    # the Quarrl take the wiped border world and a Velthari world in the east.
    grow = random.Random(24)
    for planet in planets:
        if planet.owner:
            planet.population = round(min(planet.size,
                                          planet.population * grow.uniform(1.0, 1.08)), 2)
            planet.industry = round(min(planet.population,
                                        planet.industry * grow.uniform(1.0, 1.1)), 2)
            planet.capital = round(grow.uniform(0, 40), 2)
            planet.materials = round(grow.uniform(0, 90), 2)
            planet.colonists = round(grow.uniform(0, 12), 2)
    lost = max(own_t1[1:], key=lambda p: (p.x, p.name))  # the easternmost world
    for planet, owner in ((quarrl_front, OWN), (near_free, OWN), (border, "Quarrl"), (lost, "Quarrl")):
        planet.owner = owner
        galaxy.settle(planet, fresh=planet is not lost)
        planet.seen_on = 23
    quarrl_front.production = "Mat"
    near_free.production = "Cap"
    unlisted = [p for p in planets if p not in first.listed]
    outpost = min((p for p in first.uninhabited if p is not near_free and p.x < -40),
                  key=lambda p: (min(p.distance(q) for q in unlisted), p.name))
    outpost.owner = OWN
    galaxy.settle(outpost, fresh=True)
    # The scanners of turn 24 reach a few worlds beyond the outpost that turn
    # 23 never listed, and lose a few in the east with the lost world.
    brought = sorted(unlisted, key=outpost.distance)[:6]
    dropped = sorted((p for p in first.unidentified), key=lambda p: -p.x)[:4]
    dropped += [p for p, _ in first.races.get("Obrevi", [])][:1]
    in_view = (set(first.listed) | set(brought)) - set(dropped)
    # Worlds near the lost one that the scanners now show as bare positions:
    # the map file still knows the values turn 23 reported for them.
    blurred = sorted((p for p in first.uninhabited + [p for p, _ in first.races["Quarrl"]]
                      if p.owner != OWN), key=lambda p: (p.distance(lost), p.name))[:3]
    own_t2 = [p for p in own_t1 if p is not lost] + [quarrl_front, near_free, outpost]
    turn = Turn(galaxy, 24, own_t2, in_view, blurred)
    turn.classify()

    r = Report()
    report_head(r, 24)
    r.add("Your Orders", "",
          "s 2 %s" % second_quarrl.name,
          "s 11 %s" % border.name,
          "p %s Bastion" % home.name,
          "r %s COL %s" % (home.name, quarrl_front.name),
          "")
    player_status(r, own_t2)
    last_seen = {race: 24 for race in RACES}
    last_seen.update({"Thuvok": 14, "Pellinar": 19})
    relations["Sessanth"] = "War"
    intelligence(r, relations, last_seen)
    ship_designs(r)
    battle(r, turn, border, [
        ("Quarrl Groups", "Quarrl", [(3, "Spiker", 1), (1, "Dreadmaw", 0)]),
        ("Your Groups", OWN, [(2, "Lancer", 2)]),
    ], ["Velthari Lancer fires on Quarrl Spiker : Destroyed",
        "Quarrl Dreadmaw fires on Velthari Lancer : Shields",
        "Velthari Lancer fires on Quarrl Dreadmaw : Destroyed"])
    battle(r, turn, quarrl_front, [
        ("Your Groups", OWN, [(1, "Bastion", 1), (1, "Settler", 0)]),
        ("Sessanth Groups", "Sessanth", [(2, "Coil", 2)]),
    ], ["Sessanth Coil fires on Velthari Settler : Destroyed",
        "Velthari Bastion fires on Sessanth Coil : Shields"])
    bombings(r, turn, [("Quarrl", second_quarrl, round(second_quarrl.population * 0.8, 2))])
    text_map(r, turn, free_cells_near(turn, map_rng, 7, (-15.0, -25.0)))
    incoming(r, turn, [
        (second_quarrl, quarrl_front, 3.15, 6.83, 28.00),
        (border, own_t1[1], 9.44, 4.20, 14.10),
        (sessanth_front, quarrl_front, 30.86, 8.12, 21.35),
    ])
    planet_tables(r, turn)
    routes(r, turn, [
        (home, own_t1[2], own_t1[3], None, quarrl_front),
        (own_t1[5], home, None, own_t1[1], None),
        (quarrl_front, None, home, None, None),
    ])
    production(r, turn, [(home, "Bastion", 61.50, 0.12), (own_t1[3], "Hauler", 12.00, 0.50),
                         (quarrl_front, "Gnat", 1.00, 1.00)])
    your_groups(r, turn, [
        (1, 1, "Gnat", "-", 0, home, 0),
        (2, 2, "Lancer", "-", 0, second_quarrl, 2.60),
        (3, 1, "Bastion", "-", 0, quarrl_front, 0),
        (4, 2, "Hauler", "-", 0, own_t1[2], 0),
        (8, 1, "Courier", "CAP", 1.25, own_t1[5], 0),
        (9, 1, "Hauler", "COL", 10.00, quarrl_front, 7.31),
        (11, 5, "Lancer", "-", 0, border, 12.04),
        (12, 1, "Settler", "COL", 7.50, outpost, 0),
    ])
    other_groups(r, [
        ("Quarrl", [(1, "Spiker", border, 0), (4, "Crate", border, 6.0),
                    (3, "Spiker", second_quarrl, 0)]),
        ("Sessanth", [(2, "Coil", quarrl_front, 0), (1, "Seeker", None, 0)]),
        ("Kaltrune", [(2, "Pike", outpost, 0)]),
    ])
    r.add("End of report.")
    turn2 = r.text(end_mark=True)
    summary(turn)
    print("  new in turn 24: %d, not listed any more: %d" % (
        len(set(turn.listed) - set(first.listed)), len(set(first.listed) - set(turn.listed))))

    here = os.path.dirname(os.path.abspath(__file__))
    for name, text in (("turn1.rep", turn1), ("turn2.rep", turn2)):
        with open(os.path.join(here, name), "w", newline="", encoding="ascii") as f:
            f.write(text)


def summary(turn):
    print("turn %d: %d planets listed: %d own, %d of %d races, %d uninhabited, "
          "%d unidentified" % (turn.number, len(turn.listed), len(turn.own_listed),
                               sum(len(v) for v in turn.races.values()), len(turn.races),
                               len(turn.uninhabited), len(turn.unidentified)))


if __name__ == "__main__":
    main()
