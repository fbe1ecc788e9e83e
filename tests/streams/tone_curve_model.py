#!/usr/bin/env python3
"""Independent model of the lookup table's power and logarithm curves.

Written from the curves' formulas, not from the C++ code, to establish the digest that
StreamsLutTest's ToneCurveDigest pins. Single precision is emulated by rounding every double
result to the nearest single (exact for one +, -, *, / of two singles, as double carries more
than twice the bits); powers and logarithms are taken in double and rounded once.

Run: python3 tests/streams/tone_curve_model.py   (prints the digest as 0x...)
"""
import math
import struct

INF = float("inf")
NAN = float("nan")


def f32(x):
    try:
        return struct.unpack("<f", struct.pack("<f", x))[0]
    except OverflowError:
        return INF if x > 0 else -INF


def add(a, b):
    return f32(a + b)


def sub(a, b):
    return f32(a - b)


def mul(a, b):
    return f32(a * b)


def div(a, b):
    if b == 0.0:
        if a == 0.0 or math.isnan(a):
            return NAN
        return INF if (a > 0) == (math.copysign(1.0, b) > 0) else -INF
    return f32(a / b)


def cpow(x, y):
    """C's pow in double."""
    try:
        return math.pow(x, y)
    except ValueError:
        if x == 0.0 and y < 0:
            return INF
        return NAN
    except OverflowError:
        odd = y == math.floor(y) and int(y) % 2 == 1
        return -INF if (x < 0 and odd) else INF


def clog10(x):
    if math.isnan(x) or x < 0:
        return NAN
    if x == 0.0:
        return -INF
    if x == INF:
        return INF
    return math.log10(x)


def powf(x, y):
    return f32(cpow(x, y))


def log10f(x):
    return f32(clog10(x))


def clamp(v, lo, hi):
    if not (v >= lo):
        return lo
    if v > hi:
        return hi
    return v


F_0_6 = f32(0.6)
F_0_002 = f32(0.002)
F_1_7 = f32(1.7)
STEP = 0.0009765625  # 1/1024


def weight_curves():
    shadow, midtone, highlight = [], [], []
    w = 1023.0
    for i in range(1024):
        t = div(float(i), w)
        u = sub(1.0, t)
        shadow.append(mul(u, u))
        midtone.append(div(mul(mul(sub(1.0, div(float(i), w)), 2.0), float(i)), w))
        highlight.append(mul(t, t))
    return shadow, midtone, highlight


SHADOW, MIDTONE, HIGHLIGHT = weight_curves()


def identity():
    return [[float(i) for i in range(1024)] for _ in range(3)]


def gamma(table, white, g):
    exponent = div(1.0, div(1.0, div(g, 10.0)))
    for ch in table:
        for i, v in enumerate(ch):
            ch[i] = clamp(mul(powf(mul(v, STEP), exponent), 1024.0), 0.0, white)


def log_linear(table, white, p):
    top = white
    to_linear = p[0] < 1.0
    for c, ch in enumerate(table):
        d = p[6 + 6 * c: 10 + 6 * c]
        b = clamp(add(sub(d[0], 95.0), p[1]), 0.0, top)
        w = clamp(add(sub(d[1], 685.0), p[2]), 0.0, top)
        e = clamp(add(sub(d[2], 1.0), p[3]), 0.0, 5.0)
        g = clamp(add(sub(d[3], F_0_6), p[4]), 0.0, 5.0)
        k = div(F_0_002, g)
        f = powf(powf(10.0, mul(sub(b, w), k)), div(e, F_1_7))
        h = div(top, sub(1.0, f))
        for i, v in enumerate(ch):
            if to_linear:
                r = sub(mul(powf(powf(10.0, mul(sub(v, w), k)), div(e, F_1_7)), h), sub(h, top))
            else:
                r = add(div(log10f(powf(div(add(v, sub(h, top)), h), div(F_1_7, e))), k), w)
            ch[i] = clamp(r, 0.0, top)


def range_gamma(table, white, r):
    for k in (1, 2, 3):
        gamma0 = clamp(add(sub(r[5 * k], 1.0), r[1]), 0.0, 10.0)
        gain0 = clamp(add(sub(r[5 * k + 1], 1.0), r[2]), 0.0, 10.0)
        offset0 = clamp(add(r[3], r[5 * k + 2]), -100.0, 100.0)
        curves = {}
        for q in (1, 2, 3):
            o = 20 * q
            gq = clamp(add(add(sub(r[o + 5 * k], 1.0), sub(r[o + 1], 1.0)), gamma0), 0.0, 10.0)
            nq = clamp(add(add(sub(r[o + 5 * k + 1], 1.0), sub(r[o + 2], 1.0)), gain0), 0.0, 10.0)
            fq = clamp(add(add(r[o + 3], r[o + 5 * k + 2]), offset0), -100.0, 100.0)
            curves[q] = (nq, mul(div(fq, 100.0), white), div(1.0, gq))
        ch = table[k - 1]

        def t(q, v):
            gain, lift, reciprocal = curves[q]
            # A base below 0 counts as 0.
            base = clamp(mul(add(mul(v, gain), lift), STEP), 0.0, INF)
            return mul(powf(base, reciprocal), 1024.0)

        for n, v in enumerate(ch):
            i = int(clamp(v, 0.0, 1023.0))
            out = add(mul(t(2, v), MIDTONE[i]), mul(t(1, v), HIGHLIGHT[i]))
            out = add(out, mul(t(3, v), SHADOW[i]))
            ch[n] = clamp(out, 0.0, white)


FNV_OFFSET = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3


def fnv(h, table):
    for ch in table:
        for v in ch:
            for byte in struct.pack("<f", v):
                h = ((h ^ byte) * FNV_PRIME) & 0xFFFFFFFFFFFFFFFF
    return h


# The sweep; StreamsLutTest's ToneCurveDigest runs the same one.
def gamma_cases():
    for white in (1023.0, 940.0):
        for n in range(1, 81):
            yield white, mul(0.5, float(n))


def log_linear_cases():
    for direction in (0.0, 1.0):
        for black in (0.0, 95.0, 180.0):
            for wcode in (685.0, 900.0):
                for e in (0.5, 1.0, 2.5):
                    for g in (0.3, 0.6, 1.5):
                        p = [0.0] * 24
                        p[0], p[1], p[2], p[3], p[4] = direction, black, wcode, f32(e), f32(g)
                        for c in range(3):
                            p[6 + 6 * c] = 95.0 + 5.0 * c
                            p[7 + 6 * c] = 685.0 - 7.0 * c
                            p[8 + 6 * c] = 1.0 + 0.25 * c
                            p[9 + 6 * c] = add(F_0_6, mul(f32(0.05), float(c)))
                        yield p


def range_gamma_cases():
    for g in (0.5, 1.8, 2.6):
        for gain in (0.8, 1.3):
            for offset in (-10.0, 0.0, 12.0):
                r = [0.0] * 80
                r[1], r[2], r[3] = f32(g), f32(gain), f32(offset)
                for k in (1, 2, 3):
                    r[5 * k] = add(1.0, mul(f32(0.05), float(k)))
                    r[5 * k + 1] = 1.0
                    r[5 * k + 2] = float(k)
                for q in (1, 2, 3):
                    o = 20 * q
                    r[o + 1] = add(1.0, mul(f32(0.1), float(q)))
                    r[o + 2] = sub(1.0, mul(f32(0.05), float(q)))
                    r[o + 3] = 2.0 * q
                    for k in (1, 2, 3):
                        r[o + 5 * k] = 1.0
                        r[o + 5 * k + 1] = 1.0
                        r[o + 5 * k + 2] = 0.0
                yield r


def digest():
    h = FNV_OFFSET
    for white, g in gamma_cases():
        table = identity()
        gamma(table, white, g)
        h = fnv(h, table)
    for p in log_linear_cases():
        table = identity()
        log_linear(table, 1023.0, p)
        h = fnv(h, table)
    for r in range_gamma_cases():
        table = identity()
        range_gamma(table, 1023.0, r)
        h = fnv(h, table)
    return h


if __name__ == "__main__":
    print("0x%016X" % digest())
