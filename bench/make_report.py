#!/usr/bin/env python3
"""Writes an invented source report of a chosen size, for the benchmark and
for the fuzzing seeds.

Every section the converter reads is present, in the order a report has
them: header, global messages, player status, intelligence, ship designs,
battles, bombings, text map, incoming groups, planet tables, routing table,
ships in production, your groups and the group tables of every other race.
All names and figures are made up; the same arguments give the same bytes.

    make_report.py --planets 1000 --races 60 --groups 20000 > big.rep
"""

import argparse
import random
import string
import sys

OWN_RACE = "Zorgons"


def race_names(count, rng):
    # Six letters each: names of one length are never the end of another
    # name, so no race picks up another race's group tables.
    names = set()
    while len(names) < count:
        name = rng.choice(string.ascii_uppercase) + "".join(
            rng.choice(string.ascii_lowercase) for _ in range(5))
        if not OWN_RACE.endswith(name):
            names.add(name)
    return sorted(names)


def planet_names(count, rng):
    syllables = ["al", "be", "ce", "dor", "eo", "fa", "gri", "ho", "ix", "ju",
                 "ka", "lu", "mo", "nu", "or", "pe", "qua", "ri", "su", "ta"]
    names = []
    for i in range(count):
        stem = "".join(rng.choice(syllables) for _ in range(2)).capitalize()
        names.append(f"{stem}-{i + 1}")
    return names


def fmt(value):
    return f"{value:.2f}"


def generate(planets, races, groups, size, seed):
    rng = random.Random(seed)
    out = []
    line = out.append
    race_list = race_names(races, rng)
    names = planet_names(planets, rng)
    half = size / 2
    positions = set()

    def position():
        while True:
            p = (round(rng.uniform(-half, half), 2), round(rng.uniform(-half, half), 2))
            if p not in positions:
                positions.add(p)
                return p

    # Who holds which planet: a few are ours, most belong to other races or
    # to nobody, the rest are known by position only.
    own_count = max(1, planets // 25)
    race_count = min(planets - own_count, races * (planets // max(1, races * 2)))
    rest = planets - own_count - race_count
    uninhabited = rest * 2 // 3
    own = names[:own_count]
    held = names[own_count:own_count + race_count]
    empty = names[own_count + race_count:own_count + race_count + uninhabited]
    unknown = names[own_count + race_count + uninhabited:]
    where = {name: position() for name in names}

    line(f"Nebrix Trevalor Bench Turn 42 Report {OWN_RACE}")
    line("")
    line("GLOBAL Messages")
    line("")
    for i in range(max(1, races // 4)):
        line(f"{rng.choice(race_list) if race_list else OWN_RACE}: message number {i + 1} to all races")
    line("")
    line("Player Status")
    line("")
    line("      D      W      S      C")
    line("Tech  2.50   1.20   1.00   1.30")
    line(f"Planets {own_count}")
    line("Population 12345.60")
    line("Industry 876.00")
    line("")

    line("Intelligence Information")
    line("")
    line("Race        D      W      S      C      R      Turn")
    for race in race_list:
        line(f"{race}  {fmt(rng.uniform(1, 5))}  {fmt(rng.uniform(1, 5))}  "
             f"{fmt(rng.uniform(1, 5))}  {fmt(rng.uniform(1, 5))}  "
             f"{rng.choice(['War', 'Peace'])}  {rng.randint(1, 42)}")
    line("")

    ship_types = ["Fighter", "Cruiser", "Scout", "Hauler", "Probe", "Drone", "Lancer", "Ark"]
    line("Your Ship Designs")
    line("")
    line("N          D      A   W      S      C")
    for t in ship_types:
        line(f"{t}  {fmt(rng.uniform(0, 20))}  {rng.randint(0, 4)}  {fmt(rng.uniform(0, 10))}  "
             f"{fmt(rng.uniform(0, 10))}  {fmt(rng.uniform(0, 5))}")
    line("")

    def other_group_line(count_hint=None):
        return (f"{count_hint or rng.randint(1, 30)}  {rng.choice(ship_types)}  "
                f"{fmt(rng.uniform(0, 60))}  {rng.randint(0, 4)}  {fmt(rng.uniform(0, 10))}  "
                f"{fmt(rng.uniform(0, 10))}  {fmt(rng.uniform(0.5, 90))}")

    battle_count = max(1, planets // 40)
    for _ in range(battle_count):
        place = rng.choice(names[:own_count + race_count] or names)
        line(f"Battle at {place}")
        line("")
        line("Your Groups")
        line("#  T        D      W      S      C      M   L")
        for _ in range(rng.randint(1, 3)):
            n = rng.randint(1, 9)
            line(f"{n}  {rng.choice(ship_types)}  {fmt(rng.uniform(0, 60))}  {rng.randint(0, 3)}  "
                 f"{fmt(rng.uniform(0, 9))}  {fmt(rng.uniform(0, 9))}  {fmt(rng.uniform(1, 50))}  "
                 f"{rng.randint(0, n)}")
        line("")
        if race_list:
            line(f"{rng.choice(race_list)} Groups")
            line("#  T        D      W      S      C      M   L")
            for _ in range(rng.randint(1, 3)):
                n = rng.randint(1, 9)
                line(f"{other_group_line(n)}  {rng.randint(0, n)}")
            line("")
    line("End")
    line("")

    line("Bombings")
    line("")
    line("O         N            P        I        $       M       C       P")
    for place in rng.sample(own + held, min(len(own + held), max(1, planets // 50))):
        line(f"{rng.choice(race_list) if race_list else OWN_RACE}  {place}  "
             f"{fmt(rng.uniform(0, 900))}  {fmt(rng.uniform(0, 900))}  {fmt(rng.uniform(0, 50))}  "
             f"{fmt(rng.uniform(0, 50))}  {fmt(rng.uniform(0, 50))}  {fmt(rng.uniform(0, 900))}")
    line("")

    line("Map")
    line(f"{fmt(-half)}, {fmt(half)}      {fmt(half)}, {fmt(half)}")
    line("-" * 72)
    for _ in range(45):
        row = [" "] * 72
        for _ in range(rng.randint(0, 6)):
            row[rng.randrange(72)] = rng.choice("-*o+.")
        line("".join(row).rstrip())
    line("-" * 72)
    line(f"{fmt(-half)}, {fmt(-half)}      {fmt(half)}, {fmt(-half)}")
    line("")

    line("Incoming Groups")
    line("")
    line("O            D            R        S        M")
    for _ in range(max(1, planets // 20)):
        line(f"{rng.choice(names)[2:]}  {rng.choice(own)[2:]}  {fmt(rng.uniform(0, 40))}  "
             f"{fmt(rng.uniform(0, 20))}  {fmt(rng.uniform(0, 90))}")
    line("")

    def inhabited(name, own_table):
        x, y = where[name]
        prefix = f"{rng.randint(1, 9)} " if own_table else ""
        words = [name, fmt(x), fmt(y), fmt(rng.uniform(0, 20)), fmt(rng.uniform(0, 2500)),
                 fmt(rng.uniform(0, 2000)), fmt(rng.uniform(0, 1500))]
        if own_table or rng.random() < 0.6:
            words += [fmt(rng.uniform(0, 50)), fmt(rng.uniform(0, 9)), fmt(rng.uniform(0, 20)),
                      rng.choice(ship_types + ["Drive", "Weapons", "Capital"])]
        else:
            words.append(f"({rng.randint(1, 41)})")
        return prefix + "  ".join(words)

    line("Your Worlds")
    line("")
    line("   X      Y      R      S      P      I      $      M      C      P")
    for name in own:
        line(inhabited(name, True))
    line("")
    per_race = {}
    for i, name in enumerate(held):
        per_race.setdefault(race_list[i % len(race_list)], []).append(name)
    for race in race_list:
        if race not in per_race:
            continue
        line(f"{race} Worlds")
        for name in per_race[race]:
            line(inhabited(name, False))
        line("")
    line("Other Worlds")
    mixed = [(n, True) for n in empty] + [(n, False) for n in unknown]
    rng.shuffle(mixed)
    for name, known in mixed:
        x, y = where[name]
        if known:
            line(f"{name}  {fmt(x)}  {fmt(y)}  {fmt(rng.uniform(0, 20))}  {fmt(rng.uniform(0, 900))}")
        else:
            line(f"{name}  {fmt(x)}  {fmt(y)}")
    line("")

    line("Routing Table")
    line("")
    line("N            $            M            C            E")
    for name in own:
        cells = [name[2:]] + [rng.choice(["-", rng.choice(names)[2:]]) for _ in range(4)]
        line("  ".join(cells))
    line("")

    line("Ships in Production")
    line("")
    line("N            P          C        U")
    for name in own:
        line(f"{name}  {rng.choice(ship_types)}  {fmt(rng.uniform(0, 90))}  {fmt(rng.uniform(0, 1))}")
    line("")

    own_groups = max(1, groups // 10)
    line("Your Groups")
    line("")
    line("G   #   T        D      W      S      C      T     Q      D            R")
    for g in range(own_groups):
        in_space = rng.random() < 0.3
        line(f"{g + 1}  {rng.randint(1, 30)}  {rng.choice(ship_types)}  {fmt(rng.uniform(0, 20))}  "
             f"{fmt(rng.uniform(0, 10))}  {fmt(rng.uniform(0, 10))}  {fmt(rng.uniform(0, 5))}  "
             f"{rng.choice(['-', 'COL', 'MAT', 'CAP'])}  {fmt(rng.uniform(0, 9))}  "
             f"{rng.choice(names)[2:]}  {fmt(rng.uniform(0.5, 30)) if in_space else '0'}")
    line("")

    other_groups = groups - own_groups
    for i, race in enumerate(race_list):
        count = other_groups // len(race_list) + (1 if i < other_groups % len(race_list) else 0)
        if count == 0:
            continue
        line(f"{race} Groups")
        line("")
        line("#   N        V      A   W      S      M      D")
        for _ in range(count):
            line(f"{other_group_line()}  {rng.choice(names)}")
        line("")
    line("End of report")
    return "".join(l + "\r\n" for l in out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--planets", type=int, default=1000)
    parser.add_argument("--races", type=int, default=60)
    parser.add_argument("--groups", type=int, default=20000)
    parser.add_argument("--size", type=int, default=400, help="galaxy size")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if args.planets < 2 or args.races < 1 or args.groups < 1:
        parser.error("need at least 2 planets, 1 race and 1 group")
    sys.stdout.buffer.write(
        generate(args.planets, args.races, args.groups, args.size, args.seed).encode("ascii"))


if __name__ == "__main__":
    main()
