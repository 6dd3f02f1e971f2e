#!/usr/bin/env python3
"""Prints the reference rows of the distribution tests (stats_*_test.cpp).

Values come from Debian's python3-mpmath at 50 digits, or from exact
fractions for the discrete masses, evaluated at the exact binary values of the
arguments; no Boost code is involved. Usage: python3 stats_reference.py
"""
from fractions import Fraction
from math import comb

import mpmath as mp

mp.mp.dps = 50
F = mp.mpf


def bisect(f, target, lo, hi, increasing=True):
    """x in [lo, hi] with f(x) = target for a monotone f."""
    lo, hi = F(lo), F(hi)
    for _ in range(400):
        mid = (lo + hi) / 2
        if (f(mid) < target) == increasing:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def positive_root(f, target, increasing=True):
    hi = F(1)
    while (f(hi) < target) == increasing:
        hi *= 2
    return bisect(f, target, 0, hi, increasing)


def ncdf(z):
    return mp.ncdf(z)


def nquant(p):
    return mp.sqrt(2) * mp.erfinv(2 * F(p) - 1)


def ibeta(a, b, x):
    return mp.betainc(F(a), F(b), 0, x, regularized=True)


def t_cdf(x, nu):
    x, nu = F(x), F(nu)
    tail = ibeta(nu / 2, F(1) / 2, nu / (nu + x * x)) / 2
    return tail if x <= 0 else 1 - tail


def t_pdf(x, nu):
    x, nu = F(x), F(nu)
    return mp.gamma((nu + 1) / 2) / (mp.sqrt(nu * mp.pi) * mp.gamma(nu / 2)) * (1 + x * x / nu) ** (-(nu + 1) / 2)


def t_quant(p, nu):
    p = F(p)
    if p == F(1) / 2:
        return F(0)
    if p > F(1) / 2:
        return positive_root(lambda t: t_cdf(t, nu), p)
    return -positive_root(lambda t: t_cdf(t, nu), 1 - p)


def f_cdf(x, d1, d2):
    x, d1, d2 = F(x), F(d1), F(d2)
    return ibeta(d1 / 2, d2 / 2, d1 * x / (d1 * x + d2))


def f_pdf(x, d1, d2):
    x, d1, d2 = F(x), F(d1), F(d2)
    return mp.sqrt((d1 * x) ** d1 * d2**d2 / (d1 * x + d2) ** (d1 + d2)) / (x * mp.beta(d1 / 2, d2 / 2))


def chi_cdf(x, nu):
    return mp.gammainc(F(nu) / 2, 0, F(x) / 2, regularized=True)


def chi_pdf(x, nu):
    k, x = F(nu) / 2, F(x)
    return (F(1) / 2) ** k * x ** (k - 1) * mp.exp(-x / 2) / mp.gamma(k)


def gamma_cdf(x, a, b):
    return mp.gammainc(F(a), 0, F(x) / F(b), regularized=True)


def gamma_pdf(x, a, b):
    x, a, b = F(x), F(a), F(b)
    return x ** (a - 1) * mp.exp(-x / b) / (b**a * mp.gamma(a))


def beta_pdf(t, a, b):
    t, a, b = F(t), F(a), F(b)
    return t ** (a - 1) * (1 - t) ** (b - 1) / mp.beta(a, b)


sections = {}
section = "continuous"


def row(name, args, value):
    sections.setdefault(section, []).append((name, args, value))


# Normal family.
for x, m, s in [(1.3, 0.5, 2.0), (-0.7, 0.0, 1.0), (12.5, 10.0, 3.5), (-4.2, 1.0, 0.8)]:
    z = (F(x) - F(m)) / F(s)
    row("NORM.DIST", [x, m, s, 1], ncdf(z))
    row("NORM.DIST", [x, m, s, 0], mp.npdf(z) / F(s))
for p, m, s in [(0.975, 0.0, 1.0), (0.2, 5.0, 2.5), (0.001, -3.0, 0.5), (0.7, 100.0, 15.0)]:
    row("NORM.INV", [p, m, s], F(m) + F(s) * nquant(p))
for z in [-2.5, -0.3, 0.0, 1.7, 4.0]:
    row("NORM.S.DIST", [z, 1], ncdf(z))
    row("NORM.S.DIST", [z, 0], mp.npdf(z))
    row("NORMSDIST", [z], ncdf(z))
    row("PHI", [z], mp.npdf(z))
for z in [-2.5, 0.3, 1.7]:
    row("GAUSS", [z], ncdf(z) - F(1) / 2)
for p in [0.025, 0.3, 0.8, 0.9999]:
    row("NORM.S.INV", [p], nquant(p))
row("STANDARDIZE", [7.3, 2.1, 1.7], (F(7.3) - F(2.1)) / F(1.7))

# Lognormal.
for x, m, s in [(2.0, 0.5, 1.2), (0.3, -1.0, 0.4), (15.0, 2.0, 0.9)]:
    z = (mp.log(F(x)) - F(m)) / F(s)
    row("LOGNORM.DIST", [x, m, s, 1], ncdf(z))
    row("LOGNORM.DIST", [x, m, s, 0], mp.npdf(z) / (F(x) * F(s)))
    row("LOGNORMDIST", [x, m, s], ncdf(z))
for p, m, s in [(0.3, 0.5, 1.2), (0.95, 2.0, 0.25)]:
    row("LOGNORM.INV", [p, m, s], mp.exp(F(m) + F(s) * nquant(p)))

# Exponential and Weibull.
for x, lam in [(0.5, 2.0), (3.0, 0.25), (0.001, 1.5)]:
    row("EXPON.DIST", [x, lam, 1], 1 - mp.exp(-F(lam) * F(x)))
    row("EXPON.DIST", [x, lam, 0], F(lam) * mp.exp(-F(lam) * F(x)))
for x, a, b in [(1.5, 2.0, 3.0), (0.4, 0.7, 1.2), (10.0, 3.5, 8.0)]:
    u = (F(x) / F(b)) ** F(a)
    row("WEIBULL.DIST", [x, a, b, 1], 1 - mp.exp(-u))
    row("WEIBULL.DIST", [x, a, b, 0], F(a) / F(b) * (F(x) / F(b)) ** (F(a) - 1) * mp.exp(-u))

# Confidence intervals.
for a, s, n in [(0.05, 2.5, 50.0), (0.1, 1.0, 7.9)]:
    n0 = mp.floor(F(n))
    row("CONFIDENCE.NORM", [a, s, n], F(s) * nquant(1 - F(a) / 2) / mp.sqrt(n0))
    row("CONFIDENCE.T", [a, s, n], F(s) * t_quant(1 - F(a) / 2, n0 - 1) / mp.sqrt(n0))

# Student's t.
for x, nu in [(1.0, 2.5), (-0.8, 5.0), (2.3, 12.0), (0.05, 3.0), (-3.1, 1.0)]:
    row("T.DIST", [x, nu, 1], t_cdf(x, nu))
    row("T.DIST", [x, nu, 0], t_pdf(x, nu))
    row("T.DIST.RT", [x, nu], 1 - t_cdf(x, nu))
    row("T.DIST.2T", [abs(x), nu], 2 * (1 - t_cdf(abs(x), nu)))
row("T.DIST.RT", [40.0, 5.0], 1 - t_cdf(40.0, 5.0))
row("TDIST", [1.3, 7.0, 1], 1 - t_cdf(1.3, 7.0))
row("TDIST", [1.3, 7.0, 2], 2 * (1 - t_cdf(1.3, 7.0)))
for p, nu in [(0.975, 4.0), (0.1, 2.5), (0.6, 30.0), (0.999, 1.0)]:
    row("T.INV", [p, nu], t_quant(p, nu))
for p, nu in [(0.05, 10.0), (0.5, 3.0)]:
    row("T.INV.2T", [p, nu], t_quant(1 - F(p) / 2, nu))

# F.
for x, d1, d2 in [(1.5, 3.0, 10.0), (0.2, 1.0, 4.5), (4.0, 7.0, 2.0), (0.9, 20.0, 25.0)]:
    row("F.DIST", [x, d1, d2, 1], f_cdf(x, d1, d2))
    row("F.DIST", [x, d1, d2, 0], f_pdf(x, d1, d2))
    row("F.DIST.RT", [x, d1, d2], 1 - f_cdf(x, d1, d2))
for p, d1, d2 in [(0.95, 3.0, 10.0), (0.1, 5.0, 2.5), (0.5, 1.0, 1.0)]:
    q = positive_root(lambda x: f_cdf(x, d1, d2), F(p))
    row("F.INV", [p, d1, d2], q)
    row("F.INV.RT", [1 - p, d1, d2], positive_root(lambda x: f_cdf(x, d1, d2), 1 - F(1 - p)))

# Chi-squared.
for x, nu in [(3.2, 4.0), (0.5, 1.0), (12.0, 7.5), (30.0, 10.0)]:
    row("CHISQ.DIST", [x, nu, 1], chi_cdf(x, nu))
    row("CHISQ.DIST", [x, nu, 0], chi_pdf(x, nu))
    row("CHISQ.DIST.RT", [x, nu], 1 - chi_cdf(x, nu))
for p, nu in [(0.95, 4.0), (0.01, 2.5), (0.5, 1.0)]:
    row("CHISQ.INV", [p, nu], positive_root(lambda x: chi_cdf(x, nu), F(p)))
    row("CHISQ.INV.RT", [p, nu], positive_root(lambda x: chi_cdf(x, nu), 1 - F(p)))

# Gamma.
for x, a, b in [(2.0, 3.0, 1.5), (0.4, 0.6, 2.0), (25.0, 9.0, 2.0)]:
    row("GAMMA.DIST", [x, a, b, 1], gamma_cdf(x, a, b))
    row("GAMMA.DIST", [x, a, b, 0], gamma_pdf(x, a, b))
for p, a, b in [(0.5, 3.0, 1.5), (0.05, 0.6, 2.0), (0.99, 9.0, 2.0)]:
    row("GAMMA.INV", [p, a, b], positive_root(lambda x: gamma_cdf(x, a, b), F(p)))
for x in [0.5, 4.0, -0.5, -2.5, 10.1, 150.3]:
    row("GAMMA", [x], mp.gamma(F(x)))
for x in [0.5, 4.0, 10.1, 1000.7]:
    row("GAMMALN", [x], mp.loggamma(F(x)))

# Beta.
for x, a, b, lo, hi in [(0.3, 2.0, 3.0, 0.0, 1.0), (0.8, 0.5, 0.7, 0.0, 1.0), (3.0, 4.0, 2.5, 1.0, 5.0)]:
    t = (F(x) - F(lo)) / (F(hi) - F(lo))
    row("BETA.DIST", [x, a, b, 1, lo, hi], ibeta(a, b, t))
    row("BETA.DIST", [x, a, b, 0, lo, hi], beta_pdf(t, a, b) / (F(hi) - F(lo)))
    row("BETADIST", [x, a, b, lo, hi], ibeta(a, b, t))
for p, a, b, lo, hi in [(0.4, 2.0, 3.0, 0.0, 1.0), (0.9, 0.5, 0.7, 0.0, 1.0), (0.25, 4.0, 2.5, 1.0, 5.0)]:
    t = bisect(lambda u: ibeta(a, b, u), F(p), 0, 1)
    row("BETA.INV", [p, a, b, lo, hi], F(lo) + t * (F(hi) - F(lo)))


# Large shapes, where the kernels switch to asymptotic forms: references by
# quadrature of the log-density (mpmath's own incomplete functions do not
# converge there; the same quadrature matches them at shape 1e6).
def gamma_p_quad(a, x):
    a, x = F(a), F(x)
    s, lg = mp.sqrt(a), mp.loggamma(a)
    pts = [a - 45 * s] + [a + k * s for k in range(-40, 41, 2) if a + k * s < x] + [x]
    return mp.quad(lambda t: mp.exp((a - 1) * mp.log(t) - t - lg), pts)


def ibeta_quad(a, b, x):
    a, b, x = F(a), F(b), F(x)
    n = a + b
    m, sd = a / n, mp.sqrt(a * b / (n * n * (n + 1)))
    lb = mp.loggamma(a) + mp.loggamma(b) - mp.loggamma(n)
    pts = [m - 45 * sd] + [m + k * sd for k in range(-40, 41, 2) if m + k * sd < x] + [x]
    return mp.quad(lambda t: mp.exp((a - 1) * mp.log(t) + (b - 1) * mp.log(1 - t) - lb), pts)


assert abs(gamma_p_quad(1e6, 1e6 + 500) / mp.gammainc(F(1e6), 0, F(1e6 + 500), regularized=True) - 1) < 1e-25
row("CHISQ.DIST", [2e10 + 1e5, 2e10, 1], gamma_p_quad(1e10, 1e10 + 5e4))
row("GAMMA.DIST", [3e12 - 2e6, 3e12, 1.0, 1], gamma_p_quad(3e12, 3e12 - 2e6))
row("BETA.DIST", [0.5 + 1e-6, 2e11, 2e11, 1], ibeta_quad(2e11, 2e11, 0.5 + 1e-6))
row("BETA.DIST", [0.375001, 1.5e11, 2.5e11, 1], ibeta_quad(1.5e11, 2.5e11, 0.375001))

# Discrete distributions: exact fractions at the arguments' binary values.
section = "discrete"
Q = Fraction


def binom_pmf(k, n, p):
    p = Q(p)
    return comb(n, k) * p**k * (1 - p) ** (n - k)


def binom_cdf(k, n, p):
    return sum(binom_pmf(j, n, p) for j in range(k + 1))


for k, n, p in [(3, 10, 0.3), (0, 5, 0.2), (7, 20, 0.45), (15, 40, 0.6), (2.9, 5, 0.5), (99, 100, 0.999)]:
    kk = int(k // 1)
    row("BINOM.DIST", [k, float(n), p, 0], binom_pmf(kk, n, p))
    row("BINOM.DIST", [k, float(n), p, 1], binom_cdf(kk, n, p))
row("BINOMDIST", [4.0, 9.0, 0.35, 1], binom_cdf(4, 9, 0.35))
for n, p, s1, s2 in [(60, 0.75, 45, 50), (10, 0.3, 2, None), (12, 0.5, 0, 12), (30, 0.1, 1, 4)]:
    hi = s1 if s2 is None else s2
    args = [float(n), p, float(s1)] + ([] if s2 is None else [float(s2)])
    row("BINOM.DIST.RANGE", args, sum(binom_pmf(j, n, p) for j in range(s1, hi + 1)))


def binom_inv(n, p, alpha):
    a = Q(alpha)
    c = Q(0)
    for k in range(n + 1):
        c += binom_pmf(k, n, p)
        if c >= a:
            # Keep the reference clear of ties the double CDF could flip.
            assert abs(c - a) > a * Q(1, 10**9) and (k == 0 or abs(c - binom_pmf(k, n, p) - a) > a * Q(1, 10**9))
            return k
    return n


for n, p, alpha in [(6, 0.5, 0.75), (50, 0.3, 0.05), (1000, 0.01, 0.9), (25, 0.8, 0.5)]:
    row("BINOM.INV", [float(n), p, alpha], binom_inv(n, p, alpha))


def negbinom_pmf(f, r, p):
    p = Q(p)
    return comb(f + r - 1, f) * p**r * (1 - p) ** f


for f, r, p in [(10, 5, 0.25), (0, 3, 0.6), (4, 1, 0.5), (30, 12, 0.4)]:
    row("NEGBINOM.DIST", [float(f), float(r), p, 0], negbinom_pmf(f, r, p))
    row("NEGBINOM.DIST", [float(f), float(r), p, 1], sum(negbinom_pmf(j, r, p) for j in range(f + 1)))
    row("NEGBINOMDIST", [float(f), float(r), p], negbinom_pmf(f, r, p))


def hyp_pmf(k, n, K, N):
    if n - k > N - K or k > K:
        return Q(0)
    return Q(comb(K, k) * comb(N - K, n - k), comb(N, n))


for k, n, K, N in [(1, 4, 8, 20), (3, 10, 12, 40), (4, 6, 9, 12), (20, 60, 90, 300)]:
    row("HYPGEOM.DIST", [float(k), float(n), float(K), float(N), 0], hyp_pmf(k, n, K, N))
    row("HYPGEOM.DIST", [float(k), float(n), float(K), float(N), 1], sum(hyp_pmf(j, n, K, N) for j in range(k + 1)))
    row("HYPGEOMDIST", [float(k), float(n), float(K), float(N)], hyp_pmf(k, n, K, N))

# Poisson: mpmath.
for x, lam in [(2, 5.0), (0, 0.5), (10, 7.5), (35, 30.0), (3.7, 2.25)]:
    k = int(x // 1)
    pmf = lambda j: mp.exp(-F(lam)) * F(lam) ** j / mp.factorial(j)
    row("POISSON.DIST", [float(x), lam, 0], pmf(k))
    row("POISSON.DIST", [float(x), lam, 1], mp.fsum(pmf(j) for j in range(k + 1)))


def fmt_arg(a):
    return repr(float(a)) if not isinstance(a, int) else str(a)


def value(v):
    return repr(float(mp.mpf(v.numerator) / v.denominator) if isinstance(v, Fraction) else float(v))


for name, rows in sections.items():
    print("// Section %s. Generated by stats_reference.py." % name)
    for fn, args, v in rows:
        print('    {"%s", {%s}, %s},' % (fn, ", ".join(fmt_arg(a) for a in args), value(v)))

# Hypothesis tests: statistics from the data in exact binary values, p-values
# from mpmath. The data sets are named as in stats_tests_test.cpp.
A = [3.1, 4.5, 2.8, 5.0, 4.2, 3.9]
B = [2.5, 3.9, 3.0, 4.1, 3.6, 2.2]
C = [1.0, 2.0, 3.0, 4.0]
D = [2.0, 4.0, 6.0, 8.0]
E = [12.5, 9.75, 14.0, 11.25, 10.5, 13.0, 8.5]


def stats_of(xs):
    xs = [F(x) for x in xs]
    m = mp.fsum(xs) / len(xs)
    ss = mp.fsum((x - m) ** 2 for x in xs)
    return m, ss / (len(xs) - 1), len(xs)


def t_test(xs, ys, tails, kind):
    m1, v1, k = stats_of(xs)
    m2, v2, l = stats_of(ys)
    if kind == 1:
        md, vd, _ = stats_of([x - y for x, y in zip(xs, ys)])
        t, nu = md / mp.sqrt(vd / k), k - 1
    elif kind == 2:
        nu = k + l - 2
        sp = ((k - 1) * v1 + (l - 1) * v2) / nu
        t = (m1 - m2) / mp.sqrt((F(1) / k + F(1) / l) * sp)
    else:
        a, b = v1 / k, v2 / l
        t = (m1 - m2) / mp.sqrt(a + b)
        nu = (a + b) ** 2 / (a**2 / (k - 1) + b**2 / (l - 1))
    p = 1 - t_cdf(abs(t), nu)
    return tails * p


def f_test(xs, ys):
    _, v1, k = stats_of(xs)
    _, v2, l = stats_of(ys)
    f = v1 / v2
    c = f_cdf(f, k - 1, l - 1)
    q = 1 - c if f >= 1 else c
    return min(2 * q, 1)


def z_test(xs, x, sigma=None):
    m, v, n = stats_of(xs)
    s = mp.sqrt(v) if sigma is None else F(sigma)
    z = (m - F(x)) / (s / mp.sqrt(n))
    return 1 - ncdf(z)


def chisq_test(obs, exp, df):
    chi2 = mp.fsum((F(o) - F(e)) ** 2 / F(e) for o, e in zip(obs, exp))
    return 1 - chi_cdf(chi2, df)


print("// Section tests. Generated by stats_reference.py.")
for tails in (1, 2):
    for kind in (1, 2, 3):
        print("T.TEST(A, B, %d, %d) = %r" % (tails, kind, float(t_test(A, B, tails, kind))))
print("T.TEST(A, E, 2, 3) = %r" % float(t_test(A, E, 2, 3)))
print("T.TEST(C, [2,3,4,5], 2, 2) = %r" % float(t_test(C, [2.0, 3.0, 4.0, 5.0], 2, 2)))
print("F.TEST(A, B) = %r" % float(f_test(A, B)))
print("F.TEST(A, E) = %r" % float(f_test(A, E)))
print("F.TEST(C, D) = %r" % float(f_test(C, D)))
print("Z.TEST(A, 3.5) = %r" % float(z_test(A, 3.5)))
print("Z.TEST(A, 4.4, 1.2) = %r" % float(z_test(A, 4.4, 1.2)))
print("Z.TEST(E, 10) = %r" % float(z_test(E, 10.0)))
obs = [[20, 30], [25, 25], [15, 35]]
exp = [[18.5, 31.5], [24.0, 26.0], [17.5, 32.5]]
print("CHISQ.TEST(3x2) = %r" % float(chisq_test(sum(obs, []), sum(exp, []), 2)))
print("CHISQ.TEST(1x4) = %r" % float(chisq_test([12, 18, 25, 45], [20, 20, 25, 35], 3)))
