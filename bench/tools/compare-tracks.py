#!/usr/bin/python3
"""The signal `program-stall.sh` plays, and the comparison of a recording's tracks with what an
independent listener heard.

  compare-tracks.py signal FILE SECONDS        writes the signal (s16 mono 48 kHz, raw)
  compare-tracks.py compare LISTENER FOLDER    compares FOLDER's tracks with LISTENER (s16 raw)

The signal is a chirp (200 Hz rising by 30 Hz a second), so no stretch of it repeats and audio out
of place cannot match by chance. The listener's recording is tied to each track at the start of
the signal; then every 10 ms of the track, where the listener heard the signal, is either kept in
place (within one 16-bit step, allowing the track a shift of at most 1 ms), zeros, or other audio;
for a stretch of other audio that the listener heard elsewhere, how far from its place it lies.
"""
import json
import math
import os
import struct
import sys

import numpy as np

RATE = 48000
BLOCK = 480  # 10 ms


def write_signal(path, seconds):
    t = np.arange(int(seconds * RATE)) / RATE
    samples = 0.4 * np.sin(2 * math.pi * (200 * t + 15 * t * t))
    (samples * 32767).astype('<i2').tofile(path)


def caf_samples(path):
    data = open(path, 'rb').read()
    at = 8
    while at + 12 <= len(data):
        kind = data[at:at + 4]
        size = struct.unpack('>q', data[at + 4:at + 12])[0]
        if kind == b'data':
            body = data[at + 12 + 4:] if size < 0 else data[at + 16:at + 12 + size]
            return np.frombuffer(body[:len(body) // 2 * 2], dtype='<i2').astype(np.int32)
        at += 12 + size
    return np.zeros(0, dtype=np.int32)


def offset_of(excerpt, within):
    """Where `excerpt` lies in `within`, by the peak of their cross-correlation."""
    n = 1 << int(math.ceil(math.log2(len(within) + len(excerpt))))
    spectrum = np.fft.rfft(within.astype(float), n) * np.conj(np.fft.rfft(excerpt.astype(float), n))
    return int(np.argmax(np.fft.irfft(spectrum, n)[:len(within)]))


def heard(block):
    return np.sqrt(np.mean(block.astype(float) ** 2)) > 300


def misplacement(track, listener, tie, at, length):
    """Where the middle of a stretch of other audio (100 ms of it, or all of a shorter one) lies in
    the listener's recording, as a placement error: the seconds it belongs later than it lies.
    Empty when it matches nothing the listener heard."""
    size = max(BLOCK, min(10 * BLOCK, int(length * RATE)))
    start = max(0, int((at + length / 2) * RATE) - size // 2)
    excerpt = track[start:start + size]
    if len(excerpt) < size or not heard(excerpt):
        return ''
    found = offset_of(excerpt, listener)
    if np.max(np.abs(listener[found:found + size] - excerpt)) > 2:
        return ''
    return f', belongs {(found + tie - start) / RATE:+.4f} s from where it lies'


def compare(listener_path, folder):
    listener = np.fromfile(listener_path, dtype='<i2').astype(np.int32)
    onset = next(i for i in range(0, len(listener) - BLOCK, BLOCK) if heard(listener[i:i + BLOCK]))
    details = json.load(open(os.path.join(folder, 'details.json')))
    for name in ('microphone', 'system'):
        path = os.path.join(folder, name + '.caf')
        if not os.path.exists(path):
            continue
        track = caf_samples(path)
        excerpt = listener[onset + RATE // 2:onset + RATE]
        tie = offset_of(excerpt, track[:min(len(track), 60 * RATE)]) - (onset + RATE // 2)
        kept = zeros = other = 0
        zero_runs, run = [], None
        other_runs, other_run = [], None
        shifts = set()
        for start in range(onset, len(listener) - BLOCK - 2 * 48, BLOCK):
            ref = listener[start:start + BLOCK]
            if not heard(ref):
                continue
            at = start + tie
            if at < 48 or at + BLOCK + 48 > len(track):
                other += 1
                continue
            block = track[at:at + BLOCK]
            if np.max(np.abs(block)) <= 1:
                zeros += 1
                if other_run:
                    other_runs.append(other_run)
                    other_run = None
                run = run or [(at) / RATE, 0]
                run[1] += BLOCK / RATE
                continue
            if run:
                zero_runs.append(run)
                run = None
            best = min(range(-48, 49), key=lambda s: np.max(np.abs(track[at + s:at + s + BLOCK] - ref)))
            if np.max(np.abs(track[at + best:at + best + BLOCK] - ref)) <= 2:
                kept += 1
                shifts.add(best)
                if other_run:
                    other_runs.append(other_run)
                    other_run = None
            else:
                other += 1
                other_run = other_run or [at / RATE, 0]
                other_run[1] += BLOCK / RATE
        if run:
            zero_runs.append(run)
        if other_run:
            other_runs.append(other_run)
        silences = [s for t in details.get('tracks', []) if t.get('source') == name for s in t.get('silences', [])]
        total = (kept + zeros + other) * BLOCK / RATE
        print(f'{name}: listener heard {total:.2f} s of the signal; kept in place {kept * BLOCK / RATE:.2f} s, '
              f'zeros {zeros * BLOCK / RATE:.2f} s, other audio {other * BLOCK / RATE:.2f} s; '
              f'shifts {min(shifts, default=0)}..{max(shifts, default=0)} samples')
        for at, length in zero_runs:
            if length >= 0.05:
                print(f'  zeros at {at:.2f} s for {length:.2f} s')
        for at, length in other_runs:
            print(f'  other audio at {at:.2f} s for {length:.2f} s{misplacement(track, listener, tie, at, length)}')
        print(f'  silences listed: {silences}')


if __name__ == '__main__':
    if sys.argv[1] == 'signal':
        write_signal(sys.argv[2], float(sys.argv[3]))
    else:
        compare(sys.argv[2], sys.argv[3])
