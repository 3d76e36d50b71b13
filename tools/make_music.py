"""The game's music, written as note patterns and rendered by sequencer.py.

Writes sfx/bgm.ogg, sfx/boss.ogg, sfx/ending.ogg and sfx/static.ogg.
All tracks are seamless loops (the game loops them).
"""
import os
import subprocess
import sys
import tempfile

import numpy as np

from sequencer import Song, Voice
from synth import noise, lowpass_fixed, write_wav

RATE = 22050

# ------------------------------------------------------------------ arena theme
# A minor, 150 bpm: intro, A, B, A, bridge, turnaround -> 40 bars, 64 s.
BGM = Song(
    bpm=150,
    lead=Voice('pulse', duty=0.25, volume=0.24, decay=0.12, sustain=0.55, release=0.04,
               vibrato=0.012),
    bass=Voice('tri', volume=0.5, decay=0.1, sustain=0.8, release=0.02, gate=0.85),
    arp=Voice('pulse', duty=0.125, volume=0.07, decay=0.05, sustain=0.3, release=0.02, gate=0.7),
    bass_pattern='R.r.R.r.R.r.R.rF',
    arp_pattern='0120312031203120',
    drums={
        'intro': 'k.h.k.h.k.h.k.hh',
        'main':  'k.h.s.h.k.khs.hh',
        'fill':  'k.h.s.h.k.s.ssss',
        'drive': 'k.hks.h.k.hks.ho',
    },
    sections=[
        dict(chords='Am F C E', drums='intro intro intro fill'),
        dict(chords='Am F C G Am F C E', drums='main main main main main main main fill', melody='''
            E5 . . . A5 . G5 . E5 . . . C5 . D5 . |
            C5 . . . A4 . C5 . F5 . E5 . C5 . . . |
            E5 . . . G5 . . . C6 . B5 . G5 . E5 . |
            D5 . . . . . B4 . D5 . G5 . . . - - |
            E5 . . . A5 . G5 . E5 . . . C5 . D5 . |
            C5 . . . A4 . C5 . F5 . A5 . G5 . F5 . |
            E5 . . . G5 . E5 . C5 . . . D5 . E5 . |
            B4 . . . . . . . G#4 . B4 . E5 . . . '''),
        dict(chords='F G Em Am F G E E', drums='drive drive drive drive drive drive drive fill', melody='''
            A5 . . . A5 . G5 . F5 . . . E5 . F5 . |
            G5 . . . D5 . . . B4 . D5 . G5 . . . |
            G5 . . . B5 . . . G5 . E5 . . . D5 . |
            E5 . . . . . . . C5 . D5 . E5 . . . |
            F5 . . . A5 . . . C6 . . . A5 . F5 . |
            G5 . . . B5 . . . D6 . . . B5 . G5 . |
            G#5 . . . . . E5 . B4 . . . E5 . . . |
            G#5 . A5 . B5 . . . - - - - - - - - '''),
        dict(chords='Am F C G Am F C E', drums='main main main main main main main fill', melody='''
            E5 . . . A5 . G5 . E5 . . . C5 . D5 . |
            C5 . . . A4 . C5 . F5 . E5 . C5 . . . |
            E5 . . . G5 . . . C6 . B5 . G5 . E5 . |
            D5 . . . . . B4 . D5 . G5 . . . - - |
            E5 . . . A5 . G5 . E5 . . . C5 . D5 . |
            C5 . . . A4 . C5 . F5 . A5 . G5 . F5 . |
            E5 . . . G5 . E5 . C5 . . . D5 . E5 . |
            A5 . . . . . . . E5 . . . A4 . . . '''),
        dict(chords='Dm Am Dm E F C Dm E', drums='intro intro intro intro main main main fill', melody='''
            D5 . . . . . F5 . A5 . . . . . . . |
            C6 . . . B5 . A5 . E5 . . . . . . . |
            F5 . . . . . E5 . D5 . . . F5 . . . |
            E5 . . . . . . . G#4 . . . B4 . . . |
            A4 . . . C5 . F5 . A5 . . . G5 . F5 . |
            G5 . . . E5 . . . C5 . . . E5 . G5 . |
            F5 . . . A5 . . . D6 . . . C6 . A5 . |
            B5 . . . . . . . G#5 . . . . . - - '''),
        dict(chords='F G E E', drums='drive drive drive fill'),
    ],
)

# ------------------------------------------------------------------ boss fight
# E minor with the sharp seventh, 176 bpm, driving eighths: 24 bars.
BOSS_A = '''
    E5 . . E5 . . G5 . . F#5 . . E5 . D#5 . |
    E5 . . . B4 . . . . . . . - - - - |
    G5 . . G5 . . A5 . . G5 . . E5 . C5 . |
    D#5 . . . F#5 . . . B5 . . . A5 . F#5 . |
    E5 . . E5 . . G5 . . F#5 . . E5 . D#5 . |
    E5 . . . G5 . . . B5 . . . E6 . . . |
    C6 . . . B5 . . . A5 . . . G5 . . . |
    F#5 . . . D#5 . . . B4 . . . D#5 . F#5 . '''
BOSS = Song(
    bpm=176,
    lead=Voice('pulse', duty=0.5, volume=0.2, decay=0.06, sustain=0.5, release=0.03,
               vibrato=0.01, vibrato_delay=0.1),
    bass=Voice('pulse', duty=0.25, volume=0.22, decay=0.05, sustain=0.7, release=0.01,
               gate=0.7, octave=-1),
    arp=Voice('tri', volume=0.16, decay=0.04, sustain=0.3, release=0.01, gate=0.5, octave=-1),
    bass_pattern='R.R.r.R.R.R.r.R.',
    arp_pattern='0.0.2.0.0.0.2.3.',
    tone=5000,
    drums={
        'intro': 'k...k...k...k.k.',
        'main':  'k.hhs.hhk.hhs.hh',
        'fill':  'k.hhs.hhs.sss.ss',
        'break': 'k.k.s..kk.k.s.so',
    },
    sections=[
        dict(chords='Em Em C B', drums='intro intro intro fill'),
        dict(chords='Em Em C B Em Em C B', drums='main main main main main main main fill',
             melody=BOSS_A),
        dict(chords='Am F Am B', drums='break break break fill', melody='''
            A5 . . . . . C6 . . . B5 . A5 . . . |
            C6 . . . . . A5 . . . F5 . A5 . . . |
            E5 . A5 . C6 . A5 . E5 . A5 . C6 . E6 . |
            D#6 . . . B5 . . . F#5 . . . D#5 . . . '''),
        dict(chords='Em Em C B Em Em C B', drums='main main main main main main main fill',
             melody=BOSS_A),
    ],
)

# ------------------------------------------------------------------ ending
# C major, 96 bpm, soft triangle tune over a warm pad: 16 bars, 40 s.
ENDING = Song(
    bpm=96,
    lead=Voice('tri', volume=0.5, attack=0.02, decay=0.3, sustain=0.6, release=0.25,
               vibrato=0.01, vibrato_delay=0.25),
    bass=Voice('tri', volume=0.4, attack=0.01, decay=0.4, sustain=0.5, release=0.2, gate=0.9),
    arp=Voice('pulse', duty=0.125, volume=0.04, attack=0.005, decay=0.15, sustain=0.2,
              release=0.1, gate=0.6),
    pad=Voice('pulse', duty=0.5, volume=0.028, attack=0.4, decay=0.5, sustain=0.8,
              release=0.4, gate=0.95),
    bass_pattern='R.......F.......',
    arp_pattern='0.1.2.3.0.1.2.3.',
    tone=3000,
    drum_volume=0.45,
    drums={
        'soft': '....h.......h...',
        'walk': 'k...h...k...h.h.',
    },
    sections=[
        dict(chords='C Am F G C Em F/G C', drums='soft soft soft soft walk walk walk walk', melody='''
            E5 . . . G5 . . . C6 . . . . . . . |
            B5 . . . A5 . . . E5 . . . . . . . |
            F5 . . . A5 . . . C6 . . . A5 . . . |
            G5 . . . . . . . D5 . . . . . . . |
            E5 . . . G5 . . . C6 . . . D6 . . . |
            E6 . . . D6 . . . B5 . . . G5 . . . |
            A5 . . . C6 . . . B5 . . . D6 . . . |
            C6 . . . . . . . . . . . - - - - '''),
        dict(chords='Am F C G Am F G C', drums='walk walk walk walk walk walk walk soft', melody='''
            C6 . . . B5 . . . A5 . . . E5 . . . |
            F5 . . . A5 . . . C6 . . . . . . . |
            G5 . . . E5 . . . C5 . . . E5 . . . |
            D5 . . . G5 . . . B5 . . . . . . . |
            C6 . . . B5 . . . A5 . . . C6 . . . |
            A5 . . . F5 . . . A5 . . . C6 . . . |
            B5 . . . D6 . . . G5 . . . B5 . . . |
            C6 . . . . . . . . . . . . . . . '''),
    ],
)


def radio_static(seconds=4.0):
    """Band-limited hiss with crackle and a slow swell, looping cleanly."""
    n = int(seconds * RATE)
    hiss = noise(RATE * 0.9, RATE, 2 * n, offset=1234)
    # filter twice round the loop so the end state matches the start
    hiss = lowpass_fixed(lowpass_fixed(hiss, 2500, RATE), 2500, RATE)
    hiss = hiss - lowpass_fixed(hiss, 300, RATE)
    hiss = hiss[n:]
    t = np.arange(n) / RATE
    swell = 0.75 + 0.25 * np.sin(2 * np.pi * t / seconds * 3) * np.sin(2 * np.pi * t / seconds * 5)
    rng = np.random.RandomState(20240611)
    crackle = np.zeros(n)
    for _ in range(90):
        pos = rng.randint(n)
        length = rng.randint(20, 300)
        amp = rng.uniform(0.2, 1.0) * rng.choice([-1, 1])
        burst = amp * np.exp(-np.arange(length) / (length / 4.0)) * rng.uniform(-1, 1, length)
        idx = (pos + np.arange(length)) % n   # wraps: seamless
        crackle[idx] += burst
    x = hiss / np.max(np.abs(hiss)) * swell + crackle * 0.35
    x = x - np.mean(x)
    # kept well under full scale: the encoder overshoots on noise
    return x / np.max(np.abs(x)) * 0.5


def encode(samples, path, serial):
    """Ogg Vorbis through oggenc with a fixed stream serial (same bytes every run)."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, 'track.wav')
        write_wav(wav, samples, RATE)
        subprocess.run(['oggenc', '-Q', '-q', '3', '-s', str(serial), '-o', path, wav], check=True)


def main(out_dir, only=None):
    os.makedirs(out_dir, exist_ok=True)
    tracks = [('bgm', BGM.render, 1001), ('boss', BOSS.render, 1002),
              ('ending', ENDING.render, 1003), ('static', radio_static, 1004)]
    for name, make, serial in tracks:
        if only and name not in only:
            continue
        encode(make(), os.path.join(out_dir, name + '.ogg'), serial)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'sfx', sys.argv[2:] or None)
