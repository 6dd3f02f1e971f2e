#!/usr/bin/env python3
"""Prints the reference values of the order-statistic, percentile and
conditional-aggregate tests: exact rational arithmetic over the decimal
inputs (Python's fractions module), rounded to a double only at the end."""
from fractions import Fraction as F
import math

DATA = ["3.7", "1.2", "9.85", "4.4", "6.1", "2.25", "7.3", "5.5", "8.05", "0.6", "4.4"]
LABELS = ["a", "b", "b", "a", "b", "a", "b", "b", "a", "b", "a"]
v = sorted(F(x) for x in DATA)
n = len(v)


def inclusive(k):
    h = k * (n - 1)
    i = math.floor(h)
    return v[i] + (h - i) * (v[i + 1] - v[i]) if i + 1 < n else v[i]


def exclusive(k):
    h = k * (n + 1)
    f = math.floor(h)
    i = f - 1
    return v[i] + (h - f) * (v[i + 1] - v[i]) if i + 1 < n else v[i]


def percent_rank(x, exc, digits=6):
    i = sum(1 for t in v if t < x)
    if v[i] == x:
        r = F(i + 1, n + 1) if exc else F(i, n - 1)
    else:
        between = (x - v[i - 1]) / (v[i] - v[i - 1])
        r = (i + between) / (n + 1) if exc else ((i - 1) + between) / (n - 1)
    scaled = r * 10**digits
    boundary = scaled == math.floor(scaled)  # such cases are left out of the tests
    return F(math.floor(scaled), 10**digits), boundary


def show(name, x):
    print(f"{name} = {float(x)!r}")


show("MEDIAN", v[n // 2])
x = F("4.4")
lo, hi = sum(1 for t in v if t < x), sum(1 for t in v if t <= x)
show("RANK.AVG 4.4 descending", (n - hi) + 1 + F(hi - lo - 1, 2))
show("RANK.AVG 4.4 ascending", lo + 1 + F(hi - lo - 1, 2))
show("LARGE 3", v[n - 3])
show("SMALL 3", v[2])
w = math.floor(F("0.4") * n / 2)
show("TRIMMEAN 0.4", sum(v[w:n - w]) / (n - 2 * w))
for k in ["0.15", "0.33", "0.77"]:
    show(f"PERCENTILE.INC {k}", inclusive(F(k)))
for k in ["0.2", "0.61"]:
    show(f"PERCENTILE.EXC {k}", exclusive(F(k)))
for q in (1, 3):
    show(f"QUARTILE.INC {q}", inclusive(F(q, 4)))
    show(f"QUARTILE.EXC {q}", exclusive(F(q, 4)))
for x in ["2", "5", "6.7", "8.5"]:
    for exc in (False, True):
        r, boundary = percent_rank(F(x), exc)
        name = "PERCENTRANK.EXC" if exc else "PERCENTRANK.INC"
        show(f"{name} {x} 6{' (boundary)' if boundary else ''}", r)
vals = [F(x) for x in DATA]
show("SUMIFS b, >3", sum(x for x, l in zip(vals, LABELS) if l == "b" and x > 3))
show("AVERAGEIF b", sum(x for x, l in zip(vals, LABELS) if l == "b") / LABELS.count("b"))
a_small = [x for x, l in zip(vals, LABELS) if l == "a" and x < 5]
show("AVERAGEIFS a, <5", sum(a_small) / len(a_small))
