// Reading particle files: a plist <dict> of named numbers, arrays and strings.
#include "particles/ParticleConfig.hpp"

#include "core/Assets.hpp"
#include "core/Log.hpp"

#include <tinyxml2.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace eng {

namespace {

// A whole decimal number (no leading plus, no hex, no spaces), as from_chars reads it; strtod
// because not every standard library we build with has from_chars for floating point.
bool parseReal(std::string_view s, double& out, bool& outOfRange) {
    // strtod by itself would skip leading blanks and accept a plus or hex, so those are turned
    // away first, along with empty and overlong text.
    if (s.empty() || s.size() > 4096 || s[0] == '+' ||
        s.find_first_of("xX \t\n\r\f\v") != std::string_view::npos) {
        return false;
    }
    // The view need not end in a zero byte, which strtod relies on, hence the copy.
    const std::string text(s);
    char* end = nullptr;
    // strtod sets errno only on trouble and never resets it, so an old ERANGE would otherwise be
    // taken for this number's.
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    outOfRange = errno == ERANGE;
    // Text left over means it was not wholly a number: "1.5abc" stops at the 'a' and fails. "inf"
    // and "nan" do get through here; Reader::number() refuses them.
    return end == text.c_str() + text.size();
}

constexpr const char* kFormat = "trelvask-particles-1";

// An element without text gives a null pointer, treated as empty. The result is a view into the
// caller's text, so it must not outlive the XML document.
std::string_view trimmed(const char* text) {
    std::string_view s = text ? text : "";
    while (!s.empty() && std::strchr(" \t\r\n", s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::strchr(" \t\r\n", s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

/// The keys of one dict and the element that follows each.
class Dict {
public:
    /// False with `error` set on a key without a value or a key given twice.
    bool read(const tinyxml2::XMLElement* dict, std::string& error) {
        for (auto* e = dict->FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (std::strcmp(e->Name(), "key") != 0) {
                error = std::string("<") + e->Name() + "> where a <key> was expected";
                return false;
            }
            std::string name(trimmed(e->GetText()));
            const tinyxml2::XMLElement* value = e->NextSiblingElement();
            // A <key> straight after a <key> means the first one lost its value; without this test
            // it would be stored as that value.
            if (!value || std::strcmp(value->Name(), "key") == 0) {
                error = "key '" + name + "' has no value";
                return false;
            }
            if (!m_entries.emplace(std::move(name), value).second) {
                // The name is read again from the element because emplace may have moved from
                // `name` even though it inserted nothing.
                error = "key '" + std::string(trimmed(e->GetText())) + "' appears twice";
                return false;
            }
            // Steps onto the value, so that the loop's own advance lands on the next <key>.
            e = value;
        }
        return true;
    }

    [[nodiscard]] const tinyxml2::XMLElement* find(const std::string& name) const {
        auto it = m_entries.find(name);
        return it == m_entries.end() ? nullptr : it->second;
    }

private:
    // The elements belong to the XMLDocument, which must therefore outlive the Dict.
    std::unordered_map<std::string, const tinyxml2::XMLElement*> m_entries;
};

/// Reads the fields one by one; the first fault stops everything and is kept in `error`.
class Reader {
public:
    // Both arguments are kept by reference. The string doubles as the state: it must be empty
    // here, or every read is refused from the start.
    Reader(const Dict& dict, std::string& error) : m_dict(dict), m_error(error) {}

    [[nodiscard]] bool ok() const { return m_error.empty(); }

    // Null means an earlier fault, a missing required key (which becomes the fault) or a missing
    // optional key (which does not). Since nothing is looked up after a fault, callers can read
    // field after field without checking in between.
    const tinyxml2::XMLElement* value(const char* key, bool required = true) {
        if (!ok()) {
            return nullptr;
        }
        const auto* v = m_dict.find(key);
        if (!v && required) {
            fail(key, nullptr, "is missing");
        }
        return v;
    }

    std::string string(const char* key) {
        const auto* v = value(key);
        if (!v) {
            return {};
        }
        if (std::strcmp(v->Name(), "string") != 0) {
            fail(key, v, "is not a <string>");
            return {};
        }
        return std::string(trimmed(v->GetText()));
    }

    int integer(const char* key) {
        const auto* v = value(key);
        if (!v) {
            return 0;
        }
        if (std::strcmp(v->Name(), "integer") != 0) {
            fail(key, v, "is not an <integer>");
            return 0;
        }
        std::string_view s = trimmed(v->GetText());
        long long n = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        // A number too big for long long is reported through `ec`, and "12.5" stops at the dot, so
        // both end here and not as a cut-off value.
        if (ec != std::errc() || end != s.data() + s.size() || s.empty()) {
            fail(key, v, "is not a whole number");
            return 0;
        }
        if (n < 0) {
            fail(key, v, "is negative");
            return 0;
        }
        // Checked before the cast, so the value is known to fit an int. The message spells the
        // limit out and has to follow kMaxCount if that changes.
        if (n > ParticleConfig::kMaxCount) {
            fail(key, v, "is over the limit of 10000");
            return 0;
        }
        return static_cast<int>(n);
    }

    /// A <real> or an <integer>, finite.
    float real(const char* key, bool required = true, float fallback = 0) {
        // After an earlier fault the fallback is returned too; it does no harm, because parse()
        // then discards the whole config.
        const auto* v = value(key, required);
        return v ? number(key, v) : fallback;
    }

    /// A real that may not be below zero (variances, rates, sizes, life).
    float positive(const char* key) {
        float f = real(key);
        if (ok() && f < 0) {
            fail(key, m_dict.find(key), "is negative");
        }
        return f;
    }

    /// An <array> of exactly n numbers into out[0..n).
    void reals(const char* key, float* out, int n) {
        // When this fails, `out` may be partly written or untouched, so callers fill it with zeros
        // beforehand.
        const auto* v = value(key);
        if (!v) {
            return;
        }
        if (std::strcmp(v->Name(), "array") != 0) {
            fail(key, v, "is not an <array>");
            return;
        }
        int i = 0;
        // Counting goes on past n while storing stops there. With n = 4 and five numbers, four are
        // stored, i ends at 5 and the array is refused without writing beyond `out`.
        for (auto* e = v->FirstChildElement(); e && ok(); e = e->NextSiblingElement(), ++i) {
            if (i < n) {
                out[i] = number(key, e);
            }
        }
        if (ok() && i != n) {
            // The wording covers just the two lengths in use, 2 and 4; another n needs its own
            // text.
            fail(key, v, n == 2 ? "needs exactly 2 numbers" : "needs exactly 4 numbers");
        }
    }

    Vec2 vec2(const char* key, bool nonNegative) {
        float f[2] = {0, 0};
        reals(key, f, 2);
        if (ok() && nonNegative && (f[0] < 0 || f[1] < 0)) {
            fail(key, m_dict.find(key), "has a negative number");
        }
        return {f[0], f[1]};
    }

    // Variances go through the same 0..1 check as the colours themselves. Without a fourth number,
    // alpha included, the array is refused.
    Color4 color(const char* key) {
        float f[4] = {0, 0, 0, 0};
        reals(key, f, 4);
        for (float c : f) {
            if (ok() && (c < 0 || c > 1)) {
                fail(key, m_dict.find(key), "has a number outside 0..1");
            }
        }
        return {f[0], f[1], f[2], f[3]};
    }

    // Keeps the first fault and ignores later ones, which would often be mere consequences of it.
    // Pass null for `at` when there is no element to point to, as with a missing key; the line
    // number is then left out.
    void fail(const char* key, const tinyxml2::XMLElement* at, const char* what) {
        if (!ok()) {
            return;
        }
        m_error = std::string("key '") + key + "' " + what;
        if (at && at->GetLineNum() > 0) {
            m_error += " (line " + std::to_string(at->GetLineNum()) + ")";
        }
    }

private:
    float number(const char* key, const tinyxml2::XMLElement* v) {
        bool isReal = std::strcmp(v->Name(), "real") == 0;
        if (!isReal && std::strcmp(v->Name(), "integer") != 0) {
            fail(key, v, "is not a <real> or an <integer>");
            return 0;
        }
        std::string_view s = trimmed(v->GetText());
        // parseReal() refuses a plus, so one is taken off here: "+5" reads as 5, while "++5" still
        // fails.
        if (!s.empty() && s.front() == '+') {
            s.remove_prefix(1);
        }
        double d = 0;
        bool outOfRange = false;
        if (!parseReal(s, d, outOfRange)) {
            fail(key, v, "is not a number");
            return 0;
        }
        // The bound lies a little under the largest float (about 3.4e38), so the cast below cannot
        // overflow to infinity.
        if (outOfRange || !std::isfinite(d) || std::fabs(d) > 3.0e38) {
            fail(key, v, "is not finite");
            return 0;
        }
        return static_cast<float>(d);
    }

    const Dict& m_dict;
    std::string& m_error;
};

// One of the two is filled: `config` after a good read, `error` after a failed one.
struct CacheEntry {
    std::optional<ParticleConfig> config;
    std::string error;
};

std::unordered_map<std::string, CacheEntry>& cache() {
    static std::unordered_map<std::string, CacheEntry> c;
    return c;
}

// Never fails outright: a file that cannot be opened or parsed gives an entry with its error text,
// which load() caches like a success.
CacheEntry readFile(const std::string& path) {
    CacheEntry entry;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        entry.error = "file not found";
        return entry;
    }
    std::ostringstream text;
    // An empty file yields an empty string, which the XML parser then reports as an error.
    text << in.rdbuf();
    entry.config = ParticleConfig::parse(text.str(), &entry.error);
    return entry;
}

} // namespace

std::optional<ParticleConfig> ParticleConfig::parse(std::string_view xml, std::string* error) {
    std::string local;
    // With no string from the caller a local one takes its place, because Reader needs somewhere
    // to keep its state.
    std::string& err = error ? *error : local;
    // Reader takes any text as a fault, so leftovers from the caller's previous use would make
    // every field fail.
    err.clear();

    // Declared before the Dict and the Reader, which point into it, and so destroyed after them.
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        err = std::string("not XML: ") + tinyxml2::XMLDocument::ErrorIDToName(doc.ErrorID());
        if (doc.ErrorLineNum() > 0) {
            err += " (line " + std::to_string(doc.ErrorLineNum()) + ")";
        }
        return std::nullopt;
    }
    const auto* plist = doc.RootElement();
    if (!plist || std::strcmp(plist->Name(), "plist") != 0) {
        err = "not a property list: the root is not <plist>";
        return std::nullopt;
    }
    const auto* dictElem = plist->FirstChildElement();
    // A second element beside the <dict> is refused as well, not ignored.
    if (!dictElem || std::strcmp(dictElem->Name(), "dict") != 0 || dictElem->NextSiblingElement()) {
        err = "not a property list dict: <plist> must hold one <dict>";
        return std::nullopt;
    }
    Dict dict;
    if (!dict.read(dictElem, err)) {
        return std::nullopt;
    }

    // From here on the fields are read in a row and the result is tested at the end. Keys that
    // nobody asks for are not reported.
    Reader r(dict, err);
    ParticleConfig c;
    std::string format = r.string("format");
    // Tested before the other fields, so a file of another format is reported as such and not by
    // the first key it happens to lack.
    if (r.ok() && format != kFormat) {
        r.fail("format", dict.find("format"), "is not \"trelvask-particles-1\"");
    }
    c.texture = r.string("texture");
    if (r.ok() && c.texture.empty()) {
        r.fail("texture", dict.find("texture"), "is empty");
    }
    c.count = r.integer("count");
    c.duration = r.real("duration");
    // -1 is exact in a float, so comparing with != is sound. A duration of 0 passes and makes an
    // effect that emits nothing; -0.5 is refused.
    if (r.ok() && c.duration < 0 && c.duration != -1) {
        r.fail("duration", dict.find("duration"), "is negative but not -1 (endless)");
    }
    c.rate = r.positive("rate");
    c.life = r.positive("life");
    c.lifeVariance = r.positive("lifeVariance");
    c.speed = r.real("speed");
    c.speedVariance = r.positive("speedVariance");
    c.angle = r.real("angle");
    c.angleVariance = r.positive("angleVariance");
    c.gravity = r.vec2("gravity", false);
    c.spread = r.vec2("spread", true);
    c.startSize = r.positive("startSize");
    c.startSizeVariance = r.positive("startSizeVariance");
    c.endSize = r.positive("endSize");
    c.endSizeVariance = r.positive("endSizeVariance");
    c.startColor = r.color("startColor");
    c.startColorVariance = r.color("startColorVariance");
    c.endColor = r.color("endColor");
    c.endColorVariance = r.color("endColorVariance");
    std::string blend = r.string("blend");
    if (r.ok()) {
        if (blend == "additive") {
            c.blend = BlendMode::Additive;
        } else if (blend == "normal") {
            c.blend = BlendMode::Normal;
        } else {
            r.fail("blend", dict.find("blend"), "is not \"additive\" or \"normal\"");
        }
    }
    // The spins are the two optional keys: absent means 0, but a present, malformed one is still a
    // fault.
    c.startSpin = r.real("startSpin", false, 0);
    c.endSpin = r.real("endSpin", false, 0);
    // The one exit for all field faults; the partly filled config is dropped.
    if (!r.ok()) {
        return std::nullopt;
    }
    return c;
}

std::optional<ParticleConfig> ParticleConfig::load(const std::string& file) {
    std::string path = Assets::path(file);
    auto it = cache().find(path);
    if (it == cache().end()) {
        // Failures are stored too, so a missing or broken file is not opened again until
        // clearCache().
        it = cache().emplace(path, readFile(path)).first;
    }
    if (!it->second.config) {
        // Runs for cached failures as well, so each failing load() leaves its line.
        log::write("particles: cannot load \"%s\": %s", file.c_str(), it->second.error.c_str());
    }
    // Hands out a copy, so the caller may change it or move from it while the cached one stays
    // whole.
    return it->second.config;
}

void ParticleConfig::clearCache() {
    cache().clear();
}

} // namespace eng
