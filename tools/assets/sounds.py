"""Sounds: praise words spoken by espeak-ng, effects and music synthesised here."""
import math
import os
import random
import struct
import subprocess
import wave

RATE = 44100

PRAISE = {  # file -> words
    "I like it.mp3": "I like it!",
    "good.mp3": "Good!",
    "nice.mp3": "Nice.",
    "nice1.mp3": "Nice!",
    "owsome.mp3": "Awesome!",
    "Cool!.mp3": "Cool!",
    "Fantastic!.mp3": "Fantastic!",
    "Perfect.mp3": "Perfect!",
}
VOICE = ["-v", "en-us+f4", "-p", "75", "-s", "150", "-a", "160"]

# Peak of each sound in dBFS. The game plays a praise word and the glitter together over the music
# (at 0.3), and the title jingle with a tap: together they must stay under full scale, with the words
# loudest (about -12 dBFS RMS where they sound), the glitter under them and the music under all.
PRAISE_PEAK = -4.5
PEAK = {"Tap sound.mp3": -8.0, "spa_glitter.mp3": -13.0, "Zenthor_Puzzle_Title.mp3": -5.0,
        "PLay_button.wav": -6.0, "Baby_care.mp3": -6.0}
# Words are levelled by a fast compressor first, so they sound loud at a modest peak.
SPEECH_COMPAND = ["compand", "0.0005,0.05", "3:-24,-24,-6,-12,0,-15", "0", "-90", "0.0005"]


def write_wav(path, samples, peak_db, rate=RATE):
    peak = max(1e-9, max(abs(s) for s in samples))
    k = 10 ** (peak_db / 20) / peak
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * k * 32767))) for s in samples))


# Bit rates kept low for the browser's download: words and effects at 48 kbit/s, the music at 32.
def to_mp3(wav, mp3, bitrate=48):
    subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", str(bitrate), "-q", "2", wav, mp3], check=True)


def tone(buf, start, dur, freq, amp, rate=RATE, attack=0.005, decay=None, harm=(1.0,)):
    """Add a note; its envelope reaches zero by the note's end, so nothing clicks."""
    n0 = int(start * rate)
    n = int(dur * rate)
    na = max(1, int(attack * rate))
    for i in range(n):
        t = i / rate
        if i < na:
            env = i / na
        else:
            env = math.exp(-(t - attack) / decay) if decay else 1.0
        env *= min(1.0, (n - i) / (0.02 * rate))  # release into the note's end
        v = 0.0
        for h, a in enumerate(harm, 1):
            v += a * math.sin(2 * math.pi * freq * h * t)
        j = n0 + i
        if j < len(buf):
            buf[j] += amp * env * v


def midi(m):
    return 440.0 * 2 ** ((m - 69) / 12)


def tap():
    buf = [0.0] * int(0.09 * RATE)
    tone(buf, 0, 0.09, 1400, 0.8, attack=0.001, decay=0.015, harm=(1.0, 0.4))
    tone(buf, 0, 0.05, 3100, 0.3, attack=0.001, decay=0.008)
    return buf


# The pop's tone never rises above 1 kHz: at half the rate it sounds the same in half the bytes.
POP_RATE = RATE // 2


def pop(rate=POP_RATE):
    n = int(0.2 * rate)
    buf = [0.0] * n
    ph = 0.0
    k = rate / RATE  # the fades' lengths in samples were set at 44.1 kHz
    for i in range(n):
        t = i / rate
        f = 300 + 700 * math.exp(-t / 0.04)
        ph += 2 * math.pi * f / rate
        env = min(1.0, i / (40 * k)) * math.exp(-t / 0.05) * min(1.0, (n - i) / (200 * k))
        buf[i] = 0.9 * env * math.sin(ph)
    return buf


def glitter():
    rnd = random.Random(42)
    buf = [0.0] * int(1.4 * RATE)
    notes = [84, 86, 88, 91, 93, 96, 98, 100]
    t = 0.0
    while t < 1.0:
        tone(buf, t, 0.4, midi(rnd.choice(notes)), rnd.uniform(0.25, 0.45), attack=0.002, decay=0.09, harm=(1.0, 0.2))
        t += rnd.uniform(0.03, 0.09)
    return buf


def jingle():
    buf = [0.0] * int(2.2 * RATE)
    seq = [(0.0, 72), (0.15, 76), (0.30, 79), (0.45, 84), (0.75, 83), (0.9, 84)]
    for t, m in seq:
        tone(buf, t, 0.5, midi(m), 0.4, decay=0.18, harm=(1.0, 0.35, 0.1))
    for m in (72, 76, 79, 84):
        tone(buf, 1.1, 1.05, midi(m), 0.22, decay=0.45, harm=(1.0, 0.3))
    return buf


def music():
    """A cheerful loop, 32 s at 120 bpm: C G Am F, four times."""
    rate = 22050
    beat = 0.5
    total = 64
    buf = [0.0] * int(total * beat * rate)
    chords = [(48, [60, 64, 67]), (43, [59, 62, 67]), (45, [60, 64, 69]), (41, [60, 65, 69])]
    melody = [[72, 76, 79, 76], [74, 71, 67, 71], [72, 76, 81, 79], [77, 76, 74, 72],
              [76, 79, 84, 79], [79, 74, 71, 74], [76, 72, 69, 72], [69, 72, 74, 72]]
    for bar in range(16):
        root, tri = chords[bar % 4]
        t0 = bar * 4 * beat
        tone(buf, t0, 4 * beat, midi(root), 0.30, rate, attack=0.02, decay=1.2, harm=(1.0, 0.25))
        for k in range(8):
            m = tri[k % 3] if k % 4 != 3 else tri[1] + 12
            tone(buf, t0 + k * beat / 2, beat / 2, midi(m), 0.10, rate, decay=0.12, harm=(1.0, 0.2))
        line = melody[bar % 8]
        for k, m in enumerate(line):
            tone(buf, t0 + k * beat, beat, midi(m), 0.26, rate, attack=0.01, decay=0.3, harm=(1.0, 0.3, 0.12))
    # let the phrase breathe out at the loop point so the restart is silent on both sides
    n = len(buf)
    tail = int(0.35 * rate)
    for i in range(tail):
        buf[n - 1 - i] *= (i / tail) ** 2
    return buf, rate


def speak(words, out_mp3, tmp):
    raw = os.path.join(tmp, "raw.wav")
    clean = os.path.join(tmp, "clean.wav")
    subprocess.run(["espeak-ng"] + VOICE + ["-w", raw, words], check=True)
    # trim the silence espeak leaves around the word, then level it
    subprocess.run(["sox", "-R", "-D", raw, "-r", str(RATE), "-c", "1", "-b", "16", clean,
                    "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse",
                    "norm", "-1"] + SPEECH_COMPAND + ["norm", str(PRAISE_PEAK)], check=True)
    faded = os.path.join(tmp, "faded.wav")
    subprocess.run(["sox", "-R", "-D", clean, faded, "fade", "t", "0.005", "-0", "0.03", "pad", "0.03", "0.08"], check=True)
    to_mp3(faded, out_mp3)


def make_all(outdir, tmp):
    for name, words in PRAISE.items():
        speak(words, os.path.join(outdir, name), tmp)
    w = os.path.join(tmp, "fx.wav")
    for name, fn in (("Tap sound.mp3", tap), ("spa_glitter.mp3", glitter), ("Zenthor_Puzzle_Title.mp3", jingle)):
        write_wav(w, fn(), PEAK[name])
        to_mp3(w, os.path.join(outdir, name))
    write_wav(os.path.join(outdir, "PLay_button.wav"), pop(), PEAK["PLay_button.wav"], POP_RATE)
    buf, rate = music()
    write_wav(w, buf, PEAK["Baby_care.mp3"], rate)
    to_mp3(w, os.path.join(outdir, "Baby_care.mp3"), bitrate=32)


NAMES = sorted(list(PRAISE) + ["Tap sound.mp3", "spa_glitter.mp3", "Zenthor_Puzzle_Title.mp3",
                               "PLay_button.wav", "Baby_care.mp3"])
