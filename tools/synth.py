"""Small chiptune synthesizer shared by the sound effects and the music.

Everything works on numpy float arrays in -1..1. Voices are the classic
ones: pulse (square with a duty cycle), triangle, and LFSR noise; pitch can
slide because oscillators integrate a per-sample frequency array.
"""
import struct
import wave

import numpy as np


def seconds(t, rate):
    return int(round(t * rate))


def phase(freq, rate, n=None):
    """Cycle position (0..1) for a constant or per-sample frequency."""
    if np.isscalar(freq):
        freq = np.full(n, float(freq))
    return np.cumsum(freq / rate) % 1.0


def pulse(freq, rate, n=None, duty=0.5):
    ph = phase(freq, rate, n)
    return np.where(ph < duty, 1.0, -1.0)


def triangle(freq, rate, n=None):
    ph = phase(freq, rate, n)
    return 4.0 * np.abs(ph - 0.5) - 1.0


def sine(freq, rate, n=None):
    return np.sin(2 * np.pi * phase(freq, rate, n))


_LFSR_CACHE = {}


def _lfsr_bits(length, short):
    """Bits of a 15-bit linear feedback shift register, like old sound chips."""
    key = (length, short)
    if key not in _LFSR_CACHE:
        reg = 1
        tap = 6 if short else 1
        out = np.empty(length, dtype=np.float64)
        for i in range(length):
            bit = (reg ^ (reg >> tap)) & 1
            reg = (reg >> 1) | (bit << 14)
            out[i] = 1.0 if reg & 1 else -1.0
        _LFSR_CACHE[key] = out
    return _LFSR_CACHE[key]


def noise(freq, rate, n=None, short=False, offset=0):
    """Noise clocked at freq (Hz, constant or array): lower = rumblier."""
    if np.isscalar(freq):
        freq = np.full(n, float(freq))
    steps = np.floor(np.cumsum(freq / rate)).astype(np.int64) + offset
    bits = _lfsr_bits(32767, short)
    return bits[steps % len(bits)]


def lowpass(x, cutoff, rate):
    """One-pole low-pass; cutoff may be an array (a sweep)."""
    if np.isscalar(cutoff):
        cutoff = np.full(len(x), float(cutoff))
    a = 1.0 - np.exp(-2 * np.pi * cutoff / rate)
    y = np.empty_like(x)
    acc = 0.0
    for i in range(len(x)):
        acc += a[i] * (x[i] - acc)
        y[i] = acc
    return y


def lowpass_fixed(x, cutoff, rate, state=0.0):
    """Faster one-pole low-pass for a fixed cutoff (uses scipy-free recursion
    through numpy's cumulative trick in blocks)."""
    a = 1.0 - np.exp(-2 * np.pi * cutoff / rate)
    y = np.empty_like(x)
    acc = state
    b = 1.0 - a
    for i, v in enumerate(x.tolist()):
        acc = acc * b + a * v
        y[i] = acc
    return y


def highpass_fixed(x, cutoff, rate):
    return x - lowpass_fixed(x, cutoff, rate)


def env_adsr(n, rate, attack=0.005, decay=0.05, sustain=0.7, release=0.05):
    """Attack/decay/sustain for n samples, then release to zero at the end."""
    t = np.arange(n) / rate
    e = np.full(n, float(sustain))
    a = max(attack, 1e-4)
    e = np.where(t < a, t / a, e)
    in_decay = (t >= a) & (t < a + decay)
    e = np.where(in_decay, 1.0 - (1.0 - sustain) * (t - a) / max(decay, 1e-4), e)
    rel = seconds(release, rate)
    if rel > 0:
        tail = np.linspace(1.0, 0.0, min(rel, n))
        e[n - len(tail):] *= tail
    return e


def env_exp(n, rate, decay, attack=0.002):
    """Fast attack then exponential fall (time constant `decay` seconds)."""
    t = np.arange(n) / rate
    e = np.exp(-t / decay)
    a = seconds(attack, rate)
    if a > 0:
        e[:a] *= np.linspace(0.0, 1.0, a)
    return e


def glide(start, end, n, curve=1.0):
    """Frequency sweep from start to end (exponential in pitch)."""
    t = np.linspace(0.0, 1.0, n) ** curve
    return start * (end / start) ** t


def fade_edges(x, rate, fade_in=0.003, fade_out=0.012):
    """Short fades so a sound never starts or stops with a click."""
    x = x.copy()
    a = min(seconds(fade_in, rate), len(x))
    b = min(seconds(fade_out, rate), len(x))
    if a:
        x[:a] *= np.linspace(0.0, 1.0, a)
    if b:
        x[-b:] *= np.linspace(1.0, 0.0, b)
    return x


def normalize(x, peak_db=-1.5):
    peak = np.max(np.abs(x))
    if peak == 0:
        return x
    return x * (10 ** (peak_db / 20.0) / peak)


def to_pcm16(x):
    return np.clip(np.round(x * 32767.0), -32767, 32767).astype('<i2')


def write_wav(path, x, rate):
    """16-bit mono PCM; the wave module writes no dates or tags."""
    data = to_pcm16(x).tobytes()
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data)


def mix(length, *parts):
    """Adds (offset_samples, array) parts into one buffer of `length`."""
    out = np.zeros(length)
    for off, part in parts:
        end = min(length, off + len(part))
        out[off:end] += part[:end - off]
    return out
