"""Reference values for stats_regression_test.cpp and stats_trend_test.cpp.

Computed with mpmath at 60 significant digits from the exact binary values of
the double inputs, independently of the engine and of Boost. Run with
python3 (Debian's python3-mpmath) and paste the printed tables into the tests.
"""
from mpmath import mp, mpf, sqrt, log, exp

mp.dps = 60

DATA = {
    "kRising": ([1.5, 2.25, 3.75, 4.5, 6.125, 7.5, 8.875], [2.3, 4.1, 5.9, 8.2, 12.7, 14.1, 17.6]),
    "kFalling": ([0.1, 0.9, 2.7, 3.3, 5.2, 6.4], [10.5, 8.25, 7.1, 4.4, 2.9, 1.05]),
}


def line(xs, ys):
    n = len(xs)
    mx = sum(xs) / n
    my = sum(ys) / n
    b = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
    return my - b * mx, b


def show(v):
    return mp.nstr(v, 20, min_fixed=-30, max_fixed=30).replace("e", "e")


for name, (xf, yf) in DATA.items():
    xs = [mpf(v) for v in xf]
    ys = [mpf(v) for v in yf]
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    syy = sum((y - my) ** 2 for y in ys)
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    r = sxy / sqrt(sxx * syy)
    a, b = line(xs, ys)
    sse = sum((y - a - b * x) ** 2 for x, y in zip(xs, ys))
    print(f"// {name}")
    print(f'{{"CORREL", {show(r)}}},')
    print(f'{{"RSQ", {show(r * r)}}},')
    print(f'{{"COVARIANCE.P", {show(sxy / n)}}},')
    print(f'{{"COVARIANCE.S", {show(sxy / (n - 1))}}},')
    print(f'{{"SLOPE", {show(b)}}},')
    print(f'{{"INTERCEPT", {show(a)}}},')
    print(f'{{"STEYX", {show(sqrt(sse / (n - 2)))}}},')
    for x in (10, -3.5):
        print(f"FORECAST at {x}: {show(a + b * mpf(x))}")
    print("TREND at 9, 10.5, -1:", ", ".join(show(a + b * mpf(x)) for x in (9, 10.5, -1)))
    la, lb = line(xs, [log(y) for y in ys]) if all(y > 0 for y in ys) else (None, None)
    if la is not None:
        print("GROWTH at 9, 10.5, -1:", ", ".join(show(exp(la + lb * mpf(x))) for x in (9, 10.5, -1)))
        print("LOGEST:", show(exp(lb)), show(exp(la)))
        print("GROWTH own xs:", ", ".join(show(exp(la + lb * x)) for x in xs))
    print()

print("FISHER:", [(x, show(log((1 + mpf(x)) / (1 - mpf(x))) / 2)) for x in (0.3, -0.75, 0.999, 0.05)])
print("FISHERINV:", [(y, show((exp(2 * mpf(y)) - 1) / (exp(2 * mpf(y)) + 1))) for y in (0.5, -2, 20, 0.01)])
