"""Sound effect recipes. Each function returns float samples at RATE.

Writes sfx/<name>.wav (16-bit mono). Every effect gets short edge fades and
is normalised to -1.5 dBFS so nothing clips and nothing clicks.
"""
import os
import sys

import numpy as np

from synth import (pulse, triangle, sine, noise, lowpass, lowpass_fixed, highpass_fixed,
                   env_exp, env_adsr, glide, fade_edges, normalize, write_wav, mix, seconds)

RATE = 44100


def n_of(t):
    return seconds(t, RATE)


def player_hurt():
    n = n_of(0.28)
    f = glide(720, 180, n, 0.7) * (1 + 0.06 * np.sin(np.arange(n) / RATE * 2 * np.pi * 38))
    tone = pulse(f, RATE, duty=0.25) * env_exp(n, RATE, 0.12)
    grit = noise(6000, RATE, n) * env_exp(n, RATE, 0.03) * 0.5
    return tone * 0.7 + grit


def player_death():
    # A falling tune of broken steps, then a long slide into the ground.
    n = n_of(0.95)
    steps = [880, 740, 622, 523, 440, 370]
    step_len = n_of(0.07)
    f = np.empty(n)
    for i, hz in enumerate(steps):
        f[i * step_len:(i + 1) * step_len] = hz
    rest = n - len(steps) * step_len
    f[len(steps) * step_len:] = glide(330, 55, rest, 0.8)
    tone = pulse(f, RATE, duty=0.5) * 0.6 + triangle(f / 2, RATE) * 0.4
    env = env_adsr(n, RATE, 0.003, 0.3, 0.6, 0.35)
    return tone * env


def player_shoot():
    n = n_of(0.16)
    whoosh = lowpass(noise(9000, RATE, n), glide(5000, 600, n), RATE) * env_exp(n, RATE, 0.05)
    blip = pulse(glide(320, 960, n, 0.5), RATE, duty=0.125) * env_exp(n, RATE, 0.04)
    return whoosh * 1.2 + blip * 0.5


def projectile_hit():
    n = n_of(0.13)
    tick = pulse(glide(1400, 350, n, 0.4), RATE, duty=0.5) * env_exp(n, RATE, 0.03)
    knock = noise(3000, RATE, n, short=True) * env_exp(n, RATE, 0.015)
    return tick * 0.6 + knock * 0.5


def explode():
    n = n_of(0.7)
    clock = glide(4000, 400, n, 0.6)
    body = noise(clock, RATE) * env_exp(n, RATE, 0.18)
    thump = sine(glide(140, 40, n), RATE) * env_exp(n, RATE, 0.08)
    return lowpass(body, glide(6000, 500, n), RATE) * 1.1 + thump * 0.8


def big_explosion():
    n = n_of(2.4)
    t = np.arange(n) / RATE
    roar = noise(glide(3000, 150, n, 0.5), RATE) * env_exp(n, RATE, 0.7)
    roar = lowpass(roar, glide(5000, 250, n, 0.6), RATE)
    sub = sine(glide(90, 28, n, 0.7), RATE) * env_exp(n, RATE, 0.45)
    # crackle: bright noise chopped by a slow random gate, riding on the tail
    gate = noise(37, RATE, n, offset=4242) > 0
    crack = noise(11000, RATE, n, offset=99) * (0.5 + 0.5 * np.sin(2 * np.pi * 23 * t) ** 8) * gate
    crack = crack * env_exp(n, RATE, 0.5) * 0.25
    # a second, duller blast a moment later
    second = mix(n, (n_of(0.35), noise(900, RATE, n_of(1.2)) * env_exp(n_of(1.2), RATE, 0.3)))
    return roar * 1.2 + sub * 0.9 + crack + lowpass_fixed(second, 800, RATE) * 0.6


def bouncy():
    # The jump: a quick rising square, the classic platform hop.
    n = n_of(0.2)
    f = glide(230, 760, n, 0.6)
    return pulse(f, RATE, duty=0.25) * env_adsr(n, RATE, 0.002, 0.08, 0.5, 0.08)


def bounce():
    # The pad: a springy boing that wobbles up.
    n = n_of(0.5)
    t = np.arange(n) / RATE
    f = glide(160, 620, n, 0.4) * (1 + 0.12 * np.sin(2 * np.pi * 16 * t) * np.exp(-t / 0.25))
    tone = triangle(f, RATE) * 0.7 + pulse(f, RATE, duty=0.5) * 0.25
    return tone * env_adsr(n, RATE, 0.002, 0.1, 0.7, 0.25)


def powerup():
    notes = [523.25, 659.25, 783.99, 1046.5, 1318.5]
    step = n_of(0.06)
    n = step * len(notes) + n_of(0.2)
    parts = []
    for i, hz in enumerate(notes):
        length = n - i * step
        p = pulse(hz, RATE, length, duty=0.125) * env_exp(length, RATE, 0.09)
        p += triangle(hz * 2, RATE, length) * env_exp(length, RATE, 0.05) * 0.3
        parts.append((i * step, p * 0.6))
    return mix(n, *parts)


def charge():
    n = n_of(0.85)
    t = np.arange(n) / RATE
    f = glide(90, 520, n, 1.6)
    buzz = pulse(f, RATE, duty=0.5) * 0.5 + pulse(f * 1.01, RATE, duty=0.25) * 0.4
    trem = 0.65 + 0.35 * np.sign(np.sin(2 * np.pi * glide(8, 30, n) * t))
    env = env_adsr(n, RATE, 0.15, 0.1, 1.0, 0.06)
    return lowpass_fixed(buzz, 3500, RATE) * trem * env


def landing():
    n = n_of(0.12)
    thud = triangle(glide(170, 55, n, 0.6), RATE) * env_exp(n, RATE, 0.04)
    puff = lowpass_fixed(noise(5000, RATE, n), 1500, RATE) * env_exp(n, RATE, 0.02)
    return thud * 0.9 + puff * 0.7


def level_change():
    # Stone on stone: rough, low noise that judders as the block shifts.
    n = n_of(0.95)
    t = np.arange(n) / RATE
    grind = lowpass_fixed(noise(1800, RATE, n, short=False), 900, RATE)
    judder = 0.55 + 0.45 * np.abs(noise(26, RATE, n, offset=300))
    judder = lowpass_fixed(judder, 60, RATE)
    rumble = triangle(48 + 6 * np.sin(2 * np.pi * 3 * t), RATE) * 0.35
    env = env_adsr(n, RATE, 0.06, 0.1, 0.9, 0.25)
    return (grind * 2.2 * judder + rumble) * env


def boss_horn():
    # Two long blasts of a low, slightly sour horn.
    blast = n_of(1.0)
    gap = n_of(0.25)
    n = blast * 2 + gap + n_of(0.2)
    parts = []
    for i in range(2):
        m = blast
        t = np.arange(m) / RATE
        f = 110 * (1 + 0.004 * np.sin(2 * np.pi * 5 * t)) * glide(0.94, 1.0, m, 0.3)
        v = pulse(f, RATE, duty=0.5) * 0.45 + pulse(f * 1.5, RATE, duty=0.3) * 0.3 \
            + pulse(f * 2.02, RATE, duty=0.5) * 0.2
        v = lowpass_fixed(v, 1400, RATE)
        parts.append((i * (blast + gap), v * env_adsr(m, RATE, 0.12, 0.2, 0.85, 0.2)))
    return mix(n, *parts)


def boss_spawned():
    n = n_of(0.95)
    hit = lowpass(noise(glide(2500, 200, n), RATE), glide(4000, 300, n), RATE) * env_exp(n, RATE, 0.12)
    chord = sum(pulse(glide(hz, hz * 0.5, n, 1.5), RATE, duty=0.5) for hz in (196.0, 233.1, 277.2))
    chord = lowpass_fixed(chord, 2000, RATE) * env_adsr(n, RATE, 0.005, 0.2, 0.6, 0.4) * 0.35
    return hit + chord


def boss_summon():
    n = n_of(0.8)
    t = np.arange(n) / RATE
    f = glide(300, 900, n, 0.8) * (1 + 0.05 * np.sin(2 * np.pi * 11 * t))
    warble = triangle(f, RATE) * 0.6 + pulse(f * 0.5, RATE, duty=0.125) * 0.25
    shimmer = highpass_fixed(noise(14000, RATE, n), 4000, RATE) * 0.2
    return (warble + shimmer) * env_adsr(n, RATE, 0.08, 0.2, 0.7, 0.3)


EFFECTS = [player_hurt, player_death, player_shoot, projectile_hit, explode, big_explosion,
           bouncy, bounce, powerup, charge, landing, level_change, boss_horn, boss_spawned,
           boss_summon]


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for fx in EFFECTS:
        x = fade_edges(fx(), RATE)
        write_wav(os.path.join(out_dir, fx.__name__ + '.wav'), normalize(x), RATE)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'sfx')
