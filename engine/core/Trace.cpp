// Trace recording and its JSON form.
#include "core/Trace.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {
// Turns game events into records stamped with a shared frame number and time, and turns a record
// into one JSON object. The emitters in namespace trace do nothing while no trace is attached;
// otherwise rec builds the record, emit stamps it, and Trace::record passes it to the callback and
// the stored list. The active trace and the clock are process-wide, so setClock has to run before
// a frame's events for their stamps to be right.
Trace* g_active = nullptr;
std::int64_t g_frame = 0;
double g_time = 0;

const char* kindName(TraceKind k) {
    switch (k) {
    case TraceKind::Scene:
        return "scene";
    case TraceKind::Effect:
        return "effect";
    case TraceKind::StopEffects:
        return "stop_effects";
    case TraceKind::Music:
        return "music";
    case TraceKind::EffectsVolume:
        return "effects_volume";
    case TraceKind::Store:
        return "store";
    case TraceKind::Bridge:
        return "bridge";
    case TraceKind::Log:
        return "log";
    case TraceKind::Input:
        return "input";
    case TraceKind::Particle:
        return "particle";
    case TraceKind::Tree:
        return "tree";
    case TraceKind::Design:
        return "design";
    }
    return "unknown";
}

std::string number(double v) {
    // JSON has no literal for NaN or infinity.
    if (!std::isfinite(v)) {
        return "null";
    }
    char buf[64];
    // Values that came from a float (volumes, positions) print as that float's shortest form: 0.3, not
    // 0.300000012.
    float f = static_cast<float>(v);
    // True only when v survives the trip through float unchanged. The double 0.2 does not, and
    // takes the nine-digit path below.
    if (static_cast<double>(f) == v) {
        // Tries ever more digits until the text reads back as the same float; nine are enough for
        // any float. Exponent forms are passed over: 100 gives "1e+02" at one and two digits, then
        // "100" at three.
        for (int prec = 1; prec <= 9; ++prec) {
            std::snprintf(buf, sizeof buf, "%.*g", prec, v);
            if (std::strtof(buf, nullptr) == f && std::strchr(buf, 'e') == nullptr) {
                return buf;
            }
        }
    }
    // Nine significant digits for the rest: 1/60 prints as 0.0166666667. An exponent may appear
    // here, which JSON allows.
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

TraceRecord rec(TraceKind k, std::string name = {}, std::string op = {}, double value = 0, bool flag = false,
                float x = 0, float y = 0) {
    TraceRecord r;
    r.kind = k;
    r.name = std::move(name);
    r.op = std::move(op);
    r.value = value;
    r.flag = flag;
    r.x = x;
    r.y = y;
    return r;
}

// Stamps the clock at the moment of the event, so rec leaves frame and t at their defaults.
void emit(TraceRecord r) {
    if (g_active) {
        r.frame = g_frame;
        r.t = g_time;
        g_active->record(std::move(r));
    }
}
} // namespace

namespace {

/// Length of the well-formed UTF-8 sequence at `s[i]` (RFC 3629: no overlongs, no surrogates,
/// nothing past U+10FFFF), or 0.
std::size_t utf8Sequence(std::string_view s, std::size_t i) {
    // Past the end this yields 0, which lies outside every continuation range, so a sequence cut
    // off by the end of the string is rejected without reading beyond it.
    const auto at = [&](std::size_t k) {
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
    };
    const unsigned c = at(0);
    const auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return at(k) >= lo && at(k) <= hi;
    };
    // Starts at C2 because C0 and C1 could only begin overlong forms of ASCII characters.
    if (c >= 0xC2 && c <= 0xDF) {
        return cont(1) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        // After E0, a second byte below A0 would be overlong; after ED, one above 9F would encode
        // a surrogate. ED A0 80, for example, is U+D800 and gives 0.
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = c == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // After F0, a second byte below 90 would be overlong; after F4, one above 8F would pass
        // U+10FFFF.
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
    }
    // ASCII, stray continuation bytes, C0, C1 and F5 to FF end up here; jsonString handles ASCII
    // before it calls this.
    return 0;
}

} // namespace

std::string jsonString(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (const std::size_t n = utf8Sequence(s, i)) {
                out.append(s.substr(i, n));
                // The loop's own ++i steps over the last byte. An invalid byte advances by one
                // only, so C0 80 turns into two replacement characters.
                i += n - 1;
            } else {
                // Not UTF-8 (a Java "modified UTF-8" NUL or lone surrogate, a stray byte): every line
                // must stay valid JSON, so each such byte becomes U+FFFD.
                out += "\xEF\xBF\xBD";
            }
        }
    }
    out += '"';
    return out;
}

std::string toJson(const TraceRecord& r) {
    std::string s = "{\"frame\":" + std::to_string(r.frame) + ",\"t\":" + number(r.t) + ",\"ev\":\"" +
                    kindName(r.kind) + "\"";
    // Each kind writes just the fields it uses, under its own key names: op, for instance, appears
    // as "transition" for a scene.
    switch (r.kind) {
    case TraceKind::Scene:
        s += ",\"layer\":" + jsonString(r.name) + ",\"transition\":" + jsonString(r.op) +
             ",\"duration\":" + number(r.value);
        break;
    case TraceKind::Effect:
        s += ",\"file\":" + jsonString(r.name);
        break;
    case TraceKind::StopEffects:
        break;
    case TraceKind::Music:
        s += ",\"op\":" + jsonString(r.op);
        // Pause, resume and stop carry nothing beyond the op.
        if (r.op == "play") {
            s += ",\"file\":" + jsonString(r.name) + ",\"loop\":" + (r.flag ? "true" : "false");
        } else if (r.op == "volume") {
            s += ",\"value\":" + number(r.value);
        }
        break;
    case TraceKind::EffectsVolume:
        s += ",\"value\":" + number(r.value);
        break;
    case TraceKind::Store:
        s += ",\"op\":" + jsonString(r.op);
        if (r.op == "set") {
            s += ",\"key\":" + jsonString(r.name) + ",\"value\":" + number(r.value);
        }
        break;
    case TraceKind::Bridge:
        s += ",\"method\":" + jsonString(r.name) + ",\"found\":" + (r.flag ? "true" : "false");
        break;
    case TraceKind::Log:
        s += ",\"text\":" + jsonString(r.name);
        break;
    case TraceKind::Input:
        s += std::string(",\"enabled\":") + (r.flag ? "true" : "false");
        break;
    case TraceKind::Particle:
        s += ",\"file\":" + jsonString(r.name) + ",\"x\":" + number(r.x) + ",\"y\":" + number(r.y);
        break;
    case TraceKind::Tree:
        // Inserted without quotes or escaping, since name already holds a JSON array; text that is
        // not valid JSON would break the whole line.
        s += ",\"nodes\":" + r.name;
        break;
    case TraceKind::Design:
        s += ",\"width\":" + number(r.x) + ",\"height\":" + number(r.y) + ",\"fit\":" + jsonString(r.name);
        break;
    }
    s += "}";
    return s;
}

Trace* Trace::active() {
    return g_active;
}
// Stores the bare pointer and takes no ownership, so a trace must be detached before it is
// destroyed. The clock keeps its values across a change of trace.
void Trace::attach(Trace* t) {
    g_active = t;
}
void Trace::setClock(std::int64_t frame, double t) {
    g_frame = frame;
    g_time = t;
}
std::int64_t Trace::frame() {
    return g_frame;
}
double Trace::time() {
    return g_time;
}

void Trace::record(TraceRecord r) {
    // The callback comes first because the record is moved into the list afterwards. It must not
    // write to the log: log::deliver calls trace::logLine, which would lead straight back here
    // without end.
    if (onRecord) {
        onRecord(r);
    }
    if (keep) {
        m_records.push_back(std::move(r));
    }
}

std::vector<TraceRecord> Trace::ofKind(TraceKind k) const {
    std::vector<TraceRecord> out;
    for (const auto& r : m_records) {
        if (r.kind == k) {
            out.push_back(r);
        }
    }
    return out;
}

int Trace::count(TraceKind k, std::string_view name) const {
    int n = 0;
    for (const auto& r : m_records) {
        // An empty name matches every record of the kind. For Music only play records carry a file
        // name, so a named count leaves out the other ops.
        if (r.kind == k && (name.empty() || r.name == name)) {
            ++n;
        }
    }
    return n;
}

namespace trace {
void scene(std::string_view layerClass, std::string_view transition, double duration) {
    // Tested here as well as in emit, so that the strings are not built when nothing records.
    if (g_active) {
        emit(rec(TraceKind::Scene, std::string(layerClass), std::string(transition), duration));
    }
}
void effect(std::string_view file) {
    if (g_active) {
        emit(rec(TraceKind::Effect, std::string(file)));
    }
}
void stopEffects() {
    if (g_active) {
        emit(rec(TraceKind::StopEffects));
    }
}
void musicPlay(std::string_view file, bool loop) {
    if (g_active) {
        emit(rec(TraceKind::Music, std::string(file), "play", 0, loop));
    }
}
void musicOp(std::string_view op) {
    if (g_active) {
        emit(rec(TraceKind::Music, {}, std::string(op)));
    }
}
void musicVolume(double v) {
    if (g_active) {
        emit(rec(TraceKind::Music, {}, "volume", v));
    }
}
void effectsVolume(double v) {
    if (g_active) {
        emit(rec(TraceKind::EffectsVolume, {}, {}, v));
    }
}
void storeSet(std::string_view key, int value) {
    if (g_active) {
        emit(rec(TraceKind::Store, std::string(key), "set", static_cast<double>(value)));
    }
}
void storeFlush() {
    if (g_active) {
        emit(rec(TraceKind::Store, {}, "flush"));
    }
}
void bridge(std::string_view method, bool found) {
    if (g_active) {
        emit(rec(TraceKind::Bridge, std::string(method), {}, 0, found));
    }
}
void logLine(std::string_view text) {
    if (g_active) {
        emit(rec(TraceKind::Log, std::string(text)));
    }
}
void input(bool enabled) {
    if (g_active) {
        emit(rec(TraceKind::Input, {}, {}, 0, enabled));
    }
}
void particle(std::string_view file, float x, float y) {
    if (g_active) {
        emit(rec(TraceKind::Particle, std::string(file), {}, 0, false, x, y));
    }
}
void tree(std::string json) {
    if (g_active) {
        // The text is moved all the way into the record, as a dump of the nodes can be long.
        emit(rec(TraceKind::Tree, std::move(json)));
    }
}
void design(float width, float height, std::string_view fit) {
    if (g_active) {
        // Width and height travel in x and y, and toJson names them again.
        emit(rec(TraceKind::Design, std::string(fit), {}, 0, false, width, height));
    }
}
} // namespace trace

} // namespace eng
