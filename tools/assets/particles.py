"""Particle effects in the engine's plist format (trelvask-particles-1)."""
import plistlib


def effect(texture, count, duration, rate, life, life_var, speed, speed_var, angle, angle_var,
           gravity, spread, start_size, start_size_var, end_size, end_size_var,
           start_color, start_color_var, end_color, end_color_var, blend, spin=None):
    d = {
        "format": "trelvask-particles-1",
        "texture": texture,
        "count": int(count),
        "duration": float(duration),
        "rate": float(rate),
        "life": float(life),
        "lifeVariance": float(life_var),
        "speed": float(speed),
        "speedVariance": float(speed_var),
        "angle": float(angle),
        "angleVariance": float(angle_var),
        "gravity": [float(v) for v in gravity],
        "spread": [float(v) for v in spread],
        "startSize": float(start_size),
        "startSizeVariance": float(start_size_var),
        "endSize": float(end_size),
        "endSizeVariance": float(end_size_var),
        "startColor": [float(v) for v in start_color],
        "startColorVariance": [float(v) for v in start_color_var],
        "endColor": [float(v) for v in end_color],
        "endColorVariance": [float(v) for v in end_color_var],
        "blend": blend,
    }
    if spin:
        d["startSpin"], d["endSpin"] = float(spin[0]), float(spin[1])
    return d


EFFECTS = {
    # fireworks: a fast burst of stars that falls under gravity
    "yanhua.plist": effect("particle_star.png", 120, 0.2, 600, 1.1, 0.3, 260, 80, 90, 180,
                           (0, -260), (6, 6), 26, 8, 6, 2,
                           (1.0, 0.8, 0.3, 1.0), (0.0, 0.2, 0.6, 0.0), (1.0, 0.3, 0.4, 0.0), (0.0, 0.2, 0.3, 0.0),
                           "additive", spin=(0, 180)),
    # confetti: coloured squares thrown up and spinning as they fall
    "dress.plist": effect("particle_confetti.png", 90, 0.3, 300, 1.2, 0.3, 240, 60, 90, 50,
                          (0, -420), (30, 10), 18, 6, 14, 4,
                          (0.8, 0.5, 0.6, 1.0), (0.2, 0.5, 0.4, 0.0), (0.8, 0.5, 0.6, 0.6), (0.2, 0.5, 0.4, 0.0),
                          "normal", spin=(0, 720)),
    # ring: rings flying outward evenly in every direction
    "ExplodingRing.plist": effect("particle_ring.png", 60, 0.1, 600, 0.9, 0.2, 320, 20, 0, 180,
                                  (0, 0), (0, 0), 20, 6, 48, 8,
                                  (0.6, 0.9, 1.0, 1.0), (0.2, 0.1, 0.0, 0.0), (1.0, 0.5, 1.0, 0.0), (0.0, 0.2, 0.0, 0.0),
                                  "additive"),
    # sparkles: a twinkle around the finished tool
    "Tool_Completion.plist": effect("particle_dot.png", 50, 0.5, 100, 0.8, 0.3, 60, 30, 90, 180,
                                    (0, 40), (40, 40), 22, 8, 4, 2,
                                    (1.0, 1.0, 0.7, 1.0), (0.0, 0.0, 0.3, 0.0), (1.0, 0.8, 0.4, 0.0), (0.0, 0.2, 0.2, 0.0),
                                    "additive"),
    # room-wide celebration: stars raining over the whole window for a few seconds
    "Orlix_bg.plist": effect("particle_star.png", 150, 3.0, 50, 1.6, 0.4, 40, 20, 270, 30,
                             (0, -60), (500, 380), 30, 10, 10, 4,
                             (1.0, 0.9, 0.5, 1.0), (0.0, 0.1, 0.5, 0.0), (1.0, 0.5, 0.8, 0.0), (0.0, 0.3, 0.2, 0.0),
                             "additive", spin=(0, 270)),
}


def plist_bytes(d):
    return plistlib.dumps(d, fmt=plistlib.FMT_XML, sort_keys=True)
