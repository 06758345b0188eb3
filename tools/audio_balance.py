#!/usr/bin/env python3
"""Left/right loudness over time of a raw interleaved stereo recording.

Made for what SDL's disk audio driver writes (SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=FILE): the
device's own format, channels interleaved, no header. The game opens its device as 32-bit float
stereo at 44100 Hz, which is the default here.

    tools/audio_balance.py /tmp/out.raw [--format f32|s16] [--rate 44100] [--window 0.25]
                           [--from S] [--to S]

Prints one line per window: the time, the loudness of each side in dBFS, the balance (-1 all
left .. +1 all right) and a bar that leans to the louder side; then the loudest windows and the
balance over the whole run. Silence reads -inf and a balance of 0.
"""
import argparse
import array
import math
import sys


def read_frames(path, fmt):
    code = {"f32": "f", "s16": "h"}[fmt]
    samples = array.array(code)
    with open(path, "rb") as f:
        data = f.read()
    usable = len(data) - len(data) % (samples.itemsize * 2)
    samples.frombytes(data[:usable])
    if sys.byteorder != "little":
        samples.byteswap()
    scale = 1.0 if fmt == "f32" else 1.0 / 32768.0
    return samples, scale


def db(power):
    return 10 * math.log10(power) if power > 1e-12 else float("-inf")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("file")
    ap.add_argument("--format", choices=["f32", "s16"], default="f32")
    ap.add_argument("--rate", type=int, default=44100)
    ap.add_argument("--window", type=float, default=0.25, help="seconds per line")
    ap.add_argument("--from", dest="start", type=float, default=0.0, help="first second shown")
    ap.add_argument("--to", dest="end", type=float, default=None, help="last second shown")
    ap.add_argument("--top", type=int, default=5, help="how many loudest windows to list")
    args = ap.parse_args()

    samples, scale = read_frames(args.file, args.format)
    frames = len(samples) // 2
    if frames == 0:
        print(f"{args.file}: no audio frames")
        return 1
    per = max(1, int(args.window * args.rate))
    first = int(args.start * args.rate)
    last = frames if args.end is None else min(frames, int(args.end * args.rate))
    print(f"{args.file}: {frames / args.rate:.2f} s of stereo {args.format} at {args.rate} Hz")
    print("   time     left dB  right dB  balance")
    rows = []
    total_l = total_r = 0.0
    for w in range(first, last, per):
        end = min(last, w + per)
        sl = sr = 0.0
        for i in range(w, end):
            l = samples[2 * i] * scale
            r = samples[2 * i + 1] * scale
            sl += l * l
            sr += r * r
        n = end - w
        pl, pr = sl / n, sr / n
        total_l += sl
        total_r += sr
        balance = (math.sqrt(pr) - math.sqrt(pl)) / (math.sqrt(pr) + math.sqrt(pl)) if pl + pr > 1e-12 else 0.0
        rows.append((w / args.rate, pl, pr, balance))
        # Ten marks are a whole side; the bar grows from the middle towards the louder side.
        k = int(round(balance * 10))
        bar = " " * (10 + min(0, k)) + "#" * max(0, -k) + "|" + "#" * max(0, k)
        print(f"{w / args.rate:7.2f}  {db(pl):8.1f}  {db(pr):8.1f}  {balance:+6.2f}  {bar}")
    loud = sorted(rows, key=lambda r: -(r[1] + r[2]))[: args.top]
    print("loudest windows:")
    for t, pl, pr, b in sorted(loud):
        print(f"  {t:7.2f} s  left {db(pl):6.1f} dB  right {db(pr):6.1f} dB  balance {b:+.2f}")
    if total_l + total_r > 0:
        b = (math.sqrt(total_r) - math.sqrt(total_l)) / (math.sqrt(total_r) + math.sqrt(total_l))
        print(f"whole run: balance {b:+.2f} (left {db(total_l / max(1, last - first)):.1f} dB, "
              f"right {db(total_r / max(1, last - first)):.1f} dB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
