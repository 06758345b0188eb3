#!/usr/bin/env python3
"""Writes assets/content.json: the stands of the valley, what each campaign level puts in front
of the hunter, and the wanted targets. Positions are given from the stand: a bearing in degrees
from the stand's facing (positive to the right) and a distance in metres, so a level designer can
read where an animal stands in the view. Run it again after changing the tables below."""
import json
import os

STANDS = [
    # name, x, z, facing (degrees, 0 = +z / north, 90 = +x / east)
    ("North meadow", 0, -70, 0),
    ("River bend", -60, -20, 60),
    ("Pine ridge", 70, -40, 300),
    ("Oak grove", -70, 50, 120),
    ("Lake shore", 60, 60, 210),
    ("Rocky pass", 0, 80, 180),
]

def animal(kind, role, bearing, distance, patrol=8.0, escape=None, male=True, look=None):
    a = {"kind": kind, "role": role, "bearing": bearing, "distance": distance, "patrol": patrol, "male": male}
    if look:
        a["appearance"] = look
    if escape:
        a["escape"] = {"bearing": escape[0], "distance": escape[1]}
    return a

def targets(n, spread, dist, role="runner", look="deer", escape_dist=70, patrol=8.0):
    out = []
    for i in range(n):
        b = -spread + (2 * spread * i / max(1, n - 1)) if n > 1 else 0
        d = dist + 6 * (i % 3)
        out.append(animal("target", role, round(b, 1), d, patrol,
                          escape=(round(b * 1.4 + (25 if b >= 0 else -25), 1), d + escape_dist),
                          male=(i % 2 == 0), look=look if i % 2 == 0 else ("doe" if look == "deer" else look)))
    return out

QUOTA = {0: 1}
for l in [1, 2, 4, 6, 7, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19]: QUOTA[l] = 1
for l in [3, 15, 20, 21, 24, 26, 28]: QUOTA[l] = 2
for l in [5, 8, 22, 29]: QUOTA[l] = 3
for l in [23, 25, 27]: QUOTA[l] = 4
QUOTA[30] = 6

def level(index):
    q = QUOTA[index]
    stand = (index - 1) % len(STANDS)
    look = {"left": 55, "right": 55, "up": 15, "down": 20}
    animals = []
    if index <= 4:
        # Open meadows: unhurried deer close by, a cow to leave alone from level 2.
        animals += targets(q + 1, 18, 35 + 3 * index, look="deer", escape_dist=80 - 5 * index)
        if index >= 2:
            animals.append(animal("protected", "runner", 30, 40, 6.0, male=False, look="cow"))
        animals.append(animal("grazer", "scenery", -35, 55, 0, look="doe"))
    elif index <= 9:
        # Wider fields: more targets, some cowering instead of fleeing, a boar or two.
        lk = "boar" if index % 2 else "deer"
        animals += targets(q + 1, 25, 40 + 2 * index, look=lk, escape_dist=70 - 3 * index)
        animals.append(animal("target", "coward", -8, 50, 6.0, male=False, look="doe"))
        animals.append(animal("protected", "runner", 20, 45, 8.0, male=False, look="cow"))
        animals.append(animal("dead", "scenery", 12, 25, 0, look="deer"))
    elif index <= 15:
        # Dangerous ground: a charger joins the herd; shoot it before it reaches the stand.
        animals += targets(q + 1, 25, 45, look="deer" if index % 2 else "boar", escape_dist=55)
        animals.append(animal("target", "attacker", -20 if index % 2 else 20, 55, 5.0, look="bear" if index % 3 else "wolf"))
        animals.append(animal("protected", "runner", 10, 38, 6.0, male=False, look="cow"))
        animals.append(animal("grazer", "scenery", 40, 60, 0, look="doe"))
    elif index <= 20:
        # Hard hunts: protected animals right beside the targets, short escape routes, chargers.
        animals += targets(q + 1, 20, 55, look="deer" if index % 2 else "boar", escape_dist=45)
        animals.append(animal("protected", "runner", 4, 52, 5.0, male=False, look="cow"))
        animals.append(animal("protected", "coward", -14, 58, 5.0, male=False, look="cow"))
        animals.append(animal("target", "attacker", 30, 60, 6.0, look="wolf"))
    else:
        # The hardest hunts of the campaign: the quarry bolts at the first shot down short escape
        # routes, chargers come from the far end of the view, cows graze in the line of fire, and
        # large quotas bring animals that freeze in fear instead of fleeing.
        step = index - 21
        chargers = min(q, 1 + step // 4)
        cowards = max(0, q - 3)
        runners = q + 1 - chargers - cowards
        quarry = "boar" if index % 2 else "deer"
        animals += targets(runners, 22, 58, look=quarry, escape_dist=50 - step + 6 * cowards, patrol=6.0)
        for i in range(cowards):
            b = -30 + 60 * i / max(1, cowards - 1) if cowards > 1 else -12
            animals.append(animal("target", "coward", round(b, 1), 66 + 4 * (i % 2), 4.0,
                                  male=(i % 2 == 1), look=quarry if i % 2 else ("doe" if quarry == "deer" else quarry)))
        for i in range(chargers):
            b = -40 + 80 * i / max(1, chargers - 1) if chargers > 1 else (35 if index % 2 else -35)
            animals.append(animal("target", "attacker", round(b, 1), 78 + 4 * (i % 2), 4.0,
                                  look=["bear", "wolf", "boar"][(index + i) % 3]))
        animals.append(animal("protected", "runner", 6, 54, 5.0, male=False, look="cow"))
        animals.append(animal("protected", "coward", -18, 62, 5.0, male=False, look="cow"))
        look = {"left": 70, "right": 70, "up": 15, "down": 20}
    return {"index": index, "stand": stand, "limits": look, "animals": animals}

WANTED_NAMES = [
    ("Old Greyback", "deer"), ("Red Tusk", "boar"), ("Silver Doe", "doe"), ("Marsh King", "deer"),
    ("Black Bristle", "boar"), ("Ghost of the Pines", "wolf"), ("Twelve Points", "deer"), ("Mudskipper", "boar"),
    ("Long Shadow", "wolf"), ("Copper Stag", "deer"), ("Iron Snout", "boar"), ("Night Howler", "wolf"),
    ("The Baron", "deer"), ("Sow of the Ridge", "boar"), ("Frostcoat", "wolf"), ("White Hart", "deer"),
    ("Stonehide", "boar"), ("River Runner", "deer"), ("One Ear", "wolf"), ("Grand Antler", "deer"),
    ("Thornback", "boar"), ("Moonfang", "wolf"), ("Autumn Buck", "deer"), ("Warthog Will", "boar"),
    ("The Old King", "deer"),
]

def wanted(i, name, kind):
    stand = i % len(STANDS)
    d = 45 + (i % 5) * 6
    b = -20 + (i * 13) % 40
    route = [[b, d], [b + 10, d + 12], [b + 18, d + 4], [b + 8, d - 8]]
    return {"index": i, "name": name, "appearance": kind, "stand": stand,
            "start": {"bearing": b, "distance": d},
            "route": [{"bearing": r[0], "distance": r[1]} for r in route],
            "limits": {"left": 55, "right": 55, "up": 15, "down": 20},
            "escape": {"bearing": b + 35, "distance": d + 55}}

# Scripted vehicles. Traffic crosses the view from one place to another; a courier drives to a
# target waiting by the track (added here), hands it a briefcase, and the target runs for it.
def traffic(stops, frm, to, speed, after):
    return {"kind": "traffic", "stops": stops, "from": {"bearing": frm[0], "distance": frm[1]},
            "to": {"bearing": to[0], "distance": to[1]}, "speed": speed, "after": after}

def courier(level_dict, frm, speed, after, at, escape):
    animals = level_dict["animals"]
    animals.append(animal("target", "idle", at[0], at[1], 0.0, escape=escape, look="deer"))
    return {"kind": "courier", "stops": True, "from": {"bearing": frm[0], "distance": frm[1]},
            "speed": speed, "after": after, "receiver": len(animals) - 1}

def with_vehicles(l):
    i = l["index"]
    if i == 3:
        l["vehicles"] = [traffic(False, (-65, 115), (65, 118), 4.0, 2)]
    elif i == 8:
        l["vehicles"] = [traffic(True, (-58, 82), (58, 80), 7.0, 5)]
    elif i == 12:
        l["vehicles"] = [courier(l, (-62, 95), 6.0, 12, (12, 72), (62, 150))]
    elif i == 17:
        l["vehicles"] = [courier(l, (60, 98), 6.0, 15, (-10, 76), (-58, 150))]
    return l

content = {
    "stands": [{"name": n, "x": x, "z": z, "facing": f} for (n, x, z, f) in STANDS],
    "levels": [with_vehicles(level(i)) for i in range(1, 31)],
    "wanted": [wanted(i, n, k) for i, (n, k) in enumerate(WANTED_NAMES)],
}
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "..", "assets", "content.json"), "w") as f:
    json.dump(content, f, indent=1)
print("levels:", len(content["levels"]), "wanted:", len(content["wanted"]))
