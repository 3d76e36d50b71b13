"""A small step sequencer that renders songs written as text into a loop.

A song is a list of sections. Each section has one chord per bar and,
optionally, a melody written one token per 16th step:
    C5  start a note      .  hold the previous note      -  silence
Bass, arpeggio and drum parts are drawn from per-song templates applied to
the chords, so only the tune itself is written out note by note.

Loops: every note is rendered with its release tail, and anything that
runs past the end of the song is wrapped round to the start; the final
low-pass filter runs over the loop twice and keeps the second pass. The
last sample therefore leads straight into the first.
"""
import numpy as np

from synth import pulse, triangle, sine, noise, lowpass_fixed, glide

NOTE_INDEX = {'C': 0, 'C#': 1, 'D': 2, 'D#': 3, 'E': 4, 'F': 5, 'F#': 6, 'G': 7,
              'G#': 8, 'A': 9, 'A#': 10, 'B': 11}


def midi(name):
    """'A4' -> 69, 'C#5' -> 73."""
    return NOTE_INDEX[name[:-1]] + 12 * (int(name[-1]) + 1)


def hz(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


def chord_notes(symbol):
    """'Am' -> midi numbers of root, third and fifth (root in octave 3)."""
    minor = symbol.endswith('m')
    root = midi(symbol[:-1] + '3' if minor else symbol + '3')
    return [root, root + (3 if minor else 4), root + 7]


def parse_bars(text):
    """Melody text: bars separated by '|', 16 tokens each."""
    bars = [b.split() for b in text.split('|')]
    for b in bars:
        if len(b) != 16:
            raise ValueError('bar of %d steps: %s' % (len(b), ' '.join(b)))
    return bars


def events_from_tokens(tokens, first_step):
    """(start_step, length_steps, midi) for each note in a token list."""
    out = []
    cur = None
    for i, tok in enumerate(tokens):
        step = first_step + i
        if tok == '.':
            if cur:
                cur[1] += 1
            continue
        if cur:
            out.append(tuple(cur))
            cur = None
        if tok != '-':
            cur = [step, 1, midi(tok)]
    if cur:
        out.append(tuple(cur))
    return out


class Voice:
    def __init__(self, wave='pulse', duty=0.5, volume=0.2, attack=0.005, decay=0.08,
                 sustain=0.6, release=0.05, gate=1.0, vibrato=0.0, vibrato_delay=0.15,
                 octave=0):
        self.__dict__.update(locals())
        del self.__dict__['self']

    def render(self, freq, length, rate):
        """One note: `length` samples held, then the release tail."""
        held = max(1, int(length * self.gate))
        rel = int(self.release * rate)
        n = held + rel
        t = np.arange(n) / rate
        f = np.full(n, freq * 2 ** self.octave)
        if self.vibrato:
            depth = np.clip((t - self.vibrato_delay) / 0.1, 0, 1) * self.vibrato
            f = f * (1 + depth * np.sin(2 * np.pi * 5.5 * t))
        if self.wave == 'pulse':
            x = pulse(f, rate, duty=self.duty)
        else:
            x = triangle(f, rate)
        a = max(1, int(self.attack * rate))
        env = np.empty(n)
        env[:] = self.sustain + (1 - self.sustain) * np.exp(-np.maximum(t - self.attack, 0) / max(self.decay, 1e-4))
        env[:a] *= np.linspace(0, 1, a) if a <= n else 1
        level_at_release = env[held - 1]
        env[held:] = level_at_release * np.linspace(1, 0, rel) if rel else 0
        return x * env * self.volume


def drum(kind, rate, volume=1.0):
    """Kick, snare, closed and open hat from noise and pitch drops."""
    if kind == 'k':
        n = int(0.16 * rate)
        t = np.arange(n) / rate
        x = sine(glide(160, 42, n, 0.4), rate) * np.exp(-t / 0.06)
        x += noise(4000, rate, n) * np.exp(-t / 0.004) * 0.3
        return x * 0.9 * volume
    if kind == 's':
        n = int(0.16 * rate)
        t = np.arange(n) / rate
        x = noise(9000, rate, n) * np.exp(-t / 0.045) * 0.55
        x += triangle(glide(230, 160, n), rate) * np.exp(-t / 0.03) * 0.45
        return x * volume
    if kind in 'ho':
        n = int((0.04 if kind == 'h' else 0.14) * rate)
        t = np.arange(n) / rate
        x = noise(15000, rate, n, short=True)
        x = x - lowpass_fixed(x, 5000, rate)
        return x * np.exp(-t / (0.012 if kind == 'h' else 0.05)) * 0.6 * volume
    raise ValueError(kind)


class Song:
    def __init__(self, bpm, sections, lead, bass, arp, bass_pattern, arp_pattern, drums,
                 rate=22050, tone=6000, drum_volume=1.0, pad=None):
        self.__dict__.update(locals())
        del self.__dict__['self']

    def render(self):
        rate = self.rate
        step_len = rate * 60.0 / self.bpm / 4
        bars = []        # (chords of the bar, melody tokens or None, drum style)
        for sec in self.sections:
            chords = sec['chords'].split()
            melody = parse_bars(sec['melody']) if sec.get('melody') else [None] * len(chords)
            styles = sec.get('drums', 'main').split()
            if len(styles) == 1:
                styles = styles * len(chords)
            assert len(melody) == len(chords) == len(styles), sec
            bars.extend(zip(chords, melody, styles))
        total_steps = 16 * len(bars)
        total = int(round(total_steps * step_len))
        buf = np.zeros(total)

        def place(start_step, x):
            pos = int(round(start_step * step_len))
            end = pos + len(x)
            if end <= total:
                buf[pos:end] += x
            else:
                # wrap the tail to the start: the loop joins itself
                k = total - pos
                buf[pos:] += x[:k]
                rest = x[k:]
                while len(rest):
                    m = min(len(rest), total)
                    buf[:m] += rest[:m]
                    rest = rest[m:]

        def steps(n):
            return int(round(n * step_len))

        for b, (chord, melody, style) in enumerate(bars):
            first = b * 16
            halves = chord.split('/')
            for s in range(16):
                ch = chord_notes(halves[0] if s < 8 or len(halves) == 1 else halves[1])
                # bass: template tokens R (root), r (root up an octave), F (fifth), '.'
                tok = self.bass_pattern[s]
                if tok in 'RrF':
                    m = ch[0] - 12 + (12 if tok == 'r' else 0) + (7 if tok == 'F' else 0)
                    length = 1
                    while s + length < 16 and self.bass_pattern[s + length] == '.':
                        length += 1
                    place(first + s, self.bass.render(hz(m), steps(length), rate))
                # arpeggio: digits pick chord tones (0..3, 3 = root an octave up)
                tok = self.arp_pattern[s]
                if tok.isdigit():
                    idx = int(tok)
                    m = ch[idx % 3] + 12 * (1 + idx // 3)
                    length = 1
                    while s + length < 16 and self.arp_pattern[s + length] == '.':
                        length += 1
                    place(first + s, self.arp.render(hz(m), steps(length), rate))
                tok = self.drums[style][s]
                if tok in 'ksho':
                    place(first + s, drum(tok, rate, self.drum_volume))
            if self.pad:
                for half, sym in enumerate(halves):
                    length = 16 // len(halves)
                    for m in chord_notes(sym):
                        place(first + half * length, self.pad.render(hz(m + 12), steps(length), rate))
            if melody:
                for start, length, m in events_from_tokens(melody, first):
                    place(start, self.lead.render(hz(m), steps(length), rate))

        # Soften the top end; run round the loop twice so the filter state
        # at the start matches the end.
        twice = lowpass_fixed(np.concatenate([buf, buf]), self.tone, rate)
        out = twice[total:]
        out = out - np.mean(out)
        return out / np.max(np.abs(out)) * 0.8
