// A recorder of what the game does (scenes, sounds, store, bridge, log, input, particles),
// stamped with the frame number and the simulated time. Tests and the headless runner read it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class TraceKind {
    Scene,
    Effect,
    StopEffects,
    Music,
    EffectsVolume,
    Store,
    Bridge,
    Log,
    Input,
    Particle,
    Tree,
    Design
};

/// One record. Which fields mean something depends on the kind:
/// Scene: name = layer class, op = transition ("none", "fade", "radial_cw"), value = duration.
/// Effect: name = file. StopEffects: nothing.
/// Music: op ("play", "pause", "resume", "stop", "volume"), name = file and flag = loop (play), value
/// (volume). EffectsVolume: value. Store: op ("set", "flush"), name = key, value (set). Bridge: name = Java
/// method, flag = found. Log: name = the line. Input: flag = enabled. Particle: name = file, x, y in world
/// coordinates. Tree: name = JSON array of the nodes. Design: x, y = design width and height, name = fit.
struct TraceRecord {
    TraceKind kind = TraceKind::Log;
    std::int64_t frame = 0;
    double t = 0;
    std::string name;
    std::string op;
    double value = 0;
    bool flag = false;
    float x = 0;
    float y = 0;
};

/// The record as one JSON object, the runner's line format:
/// {"frame":12,"t":0.2,"ev":"effect","file":"Tap sound.mp3"}
[[nodiscard]] std::string toJson(const TraceRecord& r);
/// JSON string literal with escaping.
[[nodiscard]] std::string jsonString(std::string_view s);

class Trace {
public:
    /// The trace that records now, or null (nothing is recorded and nothing allocates).
    [[nodiscard]] static Trace* active();
    /// Makes `t` the active trace (null detaches).
    static void attach(Trace* t);

    /// Clock stamped on every record; the director sets it at the start of each frame.
    static void setClock(std::int64_t frame, double t);
    [[nodiscard]] static std::int64_t frame();
    [[nodiscard]] static double time();

    void record(TraceRecord r);
    [[nodiscard]] const std::vector<TraceRecord>& records() const { return m_records; }
    void clear() { m_records.clear(); }

    /// Called for each record as it is made (the runner streams JSON lines).
    std::function<void(const TraceRecord&)> onRecord;
    /// Keep records in memory (tests); the runner may stream only.
    bool keep = true;

    // Queries for tests.
    [[nodiscard]] std::vector<TraceRecord> ofKind(TraceKind k) const;
    [[nodiscard]] int count(TraceKind k, std::string_view name = {}) const;

private:
    std::vector<TraceRecord> m_records;
};

/// Emitters: cheap no-ops while no trace is active.
namespace trace {
void scene(std::string_view layerClass, std::string_view transition, double duration);
void effect(std::string_view file);
void stopEffects();
void musicPlay(std::string_view file, bool loop);
void musicOp(std::string_view op);
void musicVolume(double v);
void effectsVolume(double v);
void storeSet(std::string_view key, int value);
void storeFlush();
void bridge(std::string_view method, bool found);
void logLine(std::string_view text);
void input(bool enabled);
void particle(std::string_view file, float x, float y);
void tree(std::string json);
void design(float width, float height, std::string_view fit);
} // namespace trace

} // namespace eng
