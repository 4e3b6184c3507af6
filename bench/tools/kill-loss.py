#!/usr/bin/python3
"""The noise `program-kill.sh` plays, the kill at a seeded moment, and how much audio the kill cost.

  kill-loss.py noise FILE SECONDS SEED             writes seeded white noise (s16 mono 48 kHz, raw)
  kill-loss.py kill PID LISTENER SECONDS TIMING    kills PID after SECONDS, writes TIMING (json)
  kill-loss.py loss LISTENER TIMING FOLDER         prints the seconds each track of FOLDER lost

The listener is an independent `parec` writing the same source into LISTENER as it hears it. While
`kill` waits it watches LISTENER grow: a sample the listener holds was recorded no later than the
moment its file was seen holding it, so the earliest of "moment less the seconds held" over some
thousand looks ties the listener's first sample to CLOCK_MONOTONIC within the time a block takes
from the server to the file (well under a millisecond). The moment of the kill is then a place in
the listener's recording: all the audio the server had taken in by then. `loss` finds the last
50 ms of each track (the noise never repeats, so they lie in one place only) in the listener's
recording, and the kill's loss is what the listener holds from there up to the kill's place.
"""
import json
import os
import signal
import struct
import sys
import time

import numpy as np

RATE = 48000
PIECE = RATE // 20  # 50 ms


def write_noise(path, seconds, seed):
    generator = np.random.default_rng(seed)
    samples = generator.normal(0, 0.2, int(seconds * RATE)).clip(-0.9, 0.9)
    (samples * 32767).astype('<i2').tofile(path)


def kill_after(pid, listener, seconds, timing_path):
    """Kills `pid` with SIGKILL `seconds` from now, watching `listener` grow before and after."""
    origin = float('inf')
    looks = 0

    def look():
        nonlocal origin, looks
        now = time.monotonic()
        try:
            held = os.stat(listener).st_size // 2
        except FileNotFoundError:
            return
        if held > 0:
            origin = min(origin, now - held / RATE)
            looks += 1

    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        look()
        time.sleep(0.0005)
    killed = time.monotonic()
    os.kill(pid, signal.SIGKILL)
    end = time.monotonic() + 0.5
    while time.monotonic() < end:
        look()
        time.sleep(0.0005)
    json.dump({'listenerOrigin': origin, 'killedAt': killed, 'looks': looks}, open(timing_path, 'w'))


def caf_samples(path):
    """The samples of a track as the disk holds it: a killed recorder leaves the size at -1."""
    data = open(path, 'rb').read()
    at = 8
    while at + 12 <= len(data):
        kind = data[at:at + 4]
        size = struct.unpack('>q', data[at + 4:at + 12])[0]
        if kind == b'data':
            body = data[at + 12 + 4:] if size < 0 else data[at + 16:at + 12 + size]
            return np.frombuffer(body[:len(body) // 2 * 2], dtype='<i2').astype(np.float64)
        at += 12 + size
    return np.zeros(0)


def place_of(excerpt, within):
    """Where `excerpt` lies in `within` and how well it matches there (1: the same samples)."""
    n = 1 << int(np.ceil(np.log2(len(within) + len(excerpt))))
    spectrum = np.fft.rfft(within, n) * np.conj(np.fft.rfft(excerpt, n))
    correlation = np.fft.irfft(spectrum, n)[:len(within) - len(excerpt) + 1]
    at = int(np.argmax(correlation))
    there = within[at:at + len(excerpt)]
    match = float(np.dot(there, excerpt) / (np.linalg.norm(there) * np.linalg.norm(excerpt) + 1e-9))
    return at, match


def loss(listener_path, timing_path, folder):
    listener = np.fromfile(listener_path, dtype='<i2').astype(np.float64)
    timing = json.load(open(timing_path))
    killed_place = (timing['killedAt'] - timing['listenerOrigin']) * RATE
    losses = {}
    for name in ('microphone', 'system'):
        path = os.path.join(folder, name + '.caf')
        if not os.path.exists(path):
            continue
        track = caf_samples(path)
        if len(track) < PIECE or not np.any(track[-PIECE:]):
            losses[name] = None
            continue
        at, match = place_of(track[-PIECE:], listener)
        losses[name] = {'seconds': (killed_place - (at + PIECE)) / RATE, 'match': match}
    print(json.dumps({'losses': losses, 'looks': timing['looks']}))


if __name__ == '__main__':
    verb = sys.argv[1]
    if verb == 'noise':
        write_noise(sys.argv[2], float(sys.argv[3]), int(sys.argv[4]))
    elif verb == 'kill':
        kill_after(int(sys.argv[2]), sys.argv[3], float(sys.argv[4]), sys.argv[5])
    else:
        loss(sys.argv[2], sys.argv[3], sys.argv[4])
