// The script parser: words, numbers and the shape of each command.
#include "Script.hpp"

#include "WholeNumber.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

bool blank(char c) {
    // `isspace` is undefined for negative values, which a plain char can hold for bytes above 127,
    // as in UTF-8 text; the cast prevents that.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Every kind of whitespace separates words alike.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) {
            ++i;
        }
        std::size_t start = i;
        while (i < line.size() && !blank(line[i])) {
            ++i;
        }
        // Blanks at the end of a line leave `start` at the end with nothing after it; this test
        // keeps an empty word from being added.
        if (i > start) {
            out.emplace_back(line.substr(start, i - start));
        }
    }
    return out;
}

/// `s` as a finite decimal; null, or what is wrong with it ("is not a number", ...).
const char* toNumber(const std::string& s, double& out) {
    // `strtod` skips leading blanks by itself, so they have to be refused before the call.
    if (s.empty() || blank(s[0])) {
        return "is not a number";
    }
    // `strtod` sets `errno` on a range error but does not clear it on success, so an old ERANGE
    // would condemn a good number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The whole word must be used up: "12abc" stops at 'a' and is refused. `strtod` also reads
    // "nan", which passes the end test and needs its own check.
    if (end != s.c_str() + s.size() || std::isnan(v)) {
        return "is not a number";
    }
    // ERANGE is set for results too large and too small alike, and the size of `v` tells them
    // apart. "1e999" and the word "inf" both end here.
    if (std::isinf(v) || (errno == ERANGE && std::fabs(v) >= 1.0)) {
        return "is out of range";
    }
    if (errno == ERANGE) {
        // Below the smallest normal double (1e-320 and the like): write 0 if 0 is meant.
        return "is too close to 0 to be read exactly, write 0";
    }
    out = v;
    return nullptr;
}

// The argument limits leave out the command word itself, so `tap X Y` has 2, not 3. `usage` goes
// into the error messages.
struct Shape {
    const char* name;
    Op op;
    int minArgs;
    int maxArgs;
    const char* usage;
};

constexpr Shape kShapes[] = {
    {"wait", Op::Wait, 1, 1, "wait SECONDS"},
    {"frames", Op::Frames, 1, 1, "frames N"},
    {"tap", Op::Tap, 2, 2, "tap X Y"},
    {"down", Op::Down, 2, 3, "down X Y [ID]"},
    {"move", Op::Move, 2, 3, "move X Y [ID]"},
    {"up", Op::Up, 2, 3, "up X Y [ID]"},
    {"drag", Op::Drag, 5, 5, "drag X1 Y1 X2 Y2 STEPS"},
    {"key", Op::KeyBack, 1, 1, "key back"},
    {"background", Op::Background, 0, 0, "background"},
    {"foreground", Op::Foreground, 0, 0, "foreground"},
    {"dump", Op::Dump, 0, 0, "dump"},
    {"screenshot", Op::Screenshot, 1, 1, "screenshot FILE"},
    {"quit", Op::Quit, 0, 0, "quit"},
};

/// One line's command; false with the message (without file and line).
bool parseLine(const std::vector<std::string>& w, Command& c, std::string& error) {
    const Shape* shape = nullptr;
    // Reading `w[0]` needs at least one word; `parseInto` skips blank lines before it calls this.
    for (const Shape& s : kShapes) {
        if (w[0] == s.name) {
            shape = &s;
        }
    }
    if (!shape) {
        error = "unknown command '" + w[0] + "'";
        return false;
    }
    const int args = static_cast<int>(w.size()) - 1;
    // Once this check has passed, the code below may index the required words without looking at
    // the size again. Only the optional touch ID needs another test.
    if (args < shape->minArgs || args > shape->maxArgs) {
        error = std::string(args < shape->minArgs ? "too few" : "too many") + " arguments to " + w[0] +
                " (usage: " + shape->usage + ")";
        return false;
    }
    c.op = shape->op;

    // `i` is an index into `w`, where 0 is the command, so the first argument is 1.
    auto number = [&](int i, double& out) {
        if (const char* wrong = toNumber(w[static_cast<std::size_t>(i)], out)) {
            error = "'" + w[static_cast<std::size_t>(i)] + "' " + wrong + " (usage: " + shape->usage + ")";
            return false;
        }
        return true;
    };
    // X is a number, or an edge and a signed number: left+100.3, right-40.
    auto xFrom = [&](int i, double& out, XFrom& from) {
        const std::string& word = w[static_cast<std::size_t>(i)];
        from = XFrom::Layout;
        std::size_t skip = 0;
        if (word.rfind("left", 0) == 0) {
            from = XFrom::LeftEdge;
            skip = 4;
        } else if (word.rfind("right", 0) == 0) {
            from = XFrom::RightEdge;
            skip = 5;
        }
        // Without an edge name the word is an ordinary number, with or without a sign.
        if (from == XFrom::Layout) {
            return number(i, out);
        }
        // The sign stays in the offset: "left+100.3" gives 100.3 from the left edge and "right-40"
        // gives -40 from the right one. "left100" is refused for want of a sign, and "left+-5"
        // passes that test but fails in `toNumber`.
        const std::string offset = word.substr(skip);
        const char* wrong = offset.empty() || (offset[0] != '+' && offset[0] != '-')
                                ? "wants a sign after the edge (left+N, right-N)"
                                : toNumber(offset, out);
        if (wrong) {
            error = "'" + word + "' " + wrong + " (usage: " + shape->usage + ")";
            return false;
        }
        return true;
    };
    // Takes two words, `i` for X and `i + 1` for Y. Only X may name an edge.
    auto point = [&](int i, eng::Vec2& out, XFrom& from) {
        double x = 0;
        double y = 0;
        if (!xFrom(i, x, from) || !number(i + 1, y)) {
            return false;
        }
        // A double beyond the float range would reach the touch queue as infinity.
        for (int k = 0; k < 2; ++k) {
            // "1e39" is a valid double but lies above the largest float, about 3.4e38. The first
            // round checks X and the second Y, so the message quotes the word at fault.
            if (std::fabs(k == 0 ? x : y) > static_cast<double>(std::numeric_limits<float>::max())) {
                error = "'" + w[static_cast<std::size_t>(i + k)] +
                        "' is out of range (usage: " + shape->usage + ")";
                return false;
            }
        }
        out = {static_cast<float>(x), static_cast<float>(y)};
        return true;
    };

    switch (c.op) {
    case Op::Wait: {
        double s = 0;
        if (!number(1, s)) {
            return false;
        }
        // Rounds to the nearest frame: at 60 frames a second 0.5 gives 30, 0.01 gives 1 (from 0.6)
        // and 0.008 gives 0.
        const double frames = std::round(s * eng::kFramesPerSecond);
        // The sign is tested on the seconds because -0.001 would round to zero frames and pass.
        // The upper limit is tested before the cast, since converting a double that does not fit
        // an int is undefined.
        if (s < 0 || frames > static_cast<double>(kMaxFrames)) {
            error = "wait wants seconds from 0 to 86400, got '" + w[1] + "'";
            return false;
        }
        c.frames = static_cast<int>(frames);
        return true;
    }
    case Op::Frames: {
        long long n = 0;
        if (!parseWhole(w[1], 0, kMaxFrames, n)) {
            error = "frames wants a whole number from 0 to " + std::to_string(kMaxFrames) + ", got '" + w[1] +
                    "'";
            return false;
        }
        c.frames = static_cast<int>(n);
        return true;
    }
    case Op::Tap:
        return point(1, c.at, c.atFrom);
    case Op::Down:
    case Op::Move:
    case Op::Up: {
        if (!point(1, c.at, c.atFrom)) {
            return false;
        }
        // Without an ID the command keeps touch 0, the field's default.
        if (args == 3) {
            long long id = 0;
            if (!parseWhole(w[3], 0, 1000, id)) {
                error = "touch id wants a whole number from 0 to 1000, got '" + w[3] + "'";
                return false;
            }
            c.id = static_cast<int>(id);
        }
        return true;
    }
    case Op::Drag: {
        // The start is in words 1 and 2, the end in 3 and 4, which leaves word 5 for the steps.
        // Each point has its own edge, so a drag can go from the left edge to the right one.
        if (!point(1, c.at, c.atFrom) || !point(3, c.to, c.toFrom)) {
            return false;
        }
        long long steps = 0;
        if (!parseWhole(w[5], 1, 100000, steps)) {
            error = "drag wants STEPS as a whole number from 1 to 100000, got '" + w[5] + "'";
            return false;
        }
        c.steps = static_cast<int>(steps);
        return true;
    }
    case Op::KeyBack:
        if (w[1] != "back") {
            error = "unknown key '" + w[1] + "' (only: key back)";
            return false;
        }
        return true;
    case Op::Screenshot:
        // The name is a single word: blanks would have made it two arguments, and a '#' would have
        // cut it off as a comment.
        c.file = w[1];
        return true;
    case Op::Background:
    case Op::Foreground:
    case Op::Dump:
    case Op::Quit:
        return true;
    }
    return true;
}

bool parseInto(std::string_view text, const std::string& fileName, std::vector<Command>& out,
               std::string& error) {
    // Earlier content is dropped first. After a failure `out` holds the commands before the bad
    // line.
    out.clear();
    int lineNo = 0;
    std::size_t pos = 0;
    // `<=` lets a last line without a newline end the loop, as `pos` then becomes size + 1. A text
    // that ends in a newline gets one more, empty line, which is skipped below.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            nl = text.size();
        }
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        // Measured before the comment is cut off, so a long comment counts too. `loadInto` applies
        // the same limit while reading, but text given straight to `parseScript` meets it only
        // here.
        if (line.size() > kMaxLineBytes) {
            error = fileName + ":" + std::to_string(lineNo) + ": line longer than " +
                    std::to_string(kMaxLineBytes) + " bytes";
            return false;
        }
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        const std::vector<std::string> w = words(line);
        if (w.empty()) {
            continue;
        }
        Command c;
        c.line = lineNo;
        std::string message;
        if (!parseLine(w, c, message)) {
            error = fileName + ":" + std::to_string(lineNo) + ": " + message;
            return false;
        }
        out.push_back(std::move(c));
    }
    return true;
}

bool loadInto(const std::string& path, std::vector<Command>& out, std::string& error) {
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "<stdin>" : path;
    // O_NOCTTY keeps a terminal opened as a script from becoming the controlling one, and
    // O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = standardInput ? 0 : ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot read the script: " + std::strerror(errno);
        return false;
    }
    // Every exit after the open goes through `done`, which closes what was opened here but leaves
    // standard input open. Messages using `errno` are built before the call, because `close` may
    // change it.
    const auto done = [&](bool ok) {
        if (!standardInput) {
            ::close(fd);
        }
        return ok;
    };
    struct stat st {};
    // Opening a folder for reading succeeds on Linux and only the read fails, so it is caught here
    // with a clearer message. If `fstat` itself fails, the read loop decides.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        error = name + ": is a folder, not a script";
        return done(false);
    }
    // An endless source (/dev/zero, a pipe that never ends) is refused at the first limit it passes,
    // before it can exhaust memory.
    std::string text;
    int line = 1;
    // Kept outside the loop because a line may run across two reads.
    std::size_t lineBytes = 0;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the read before any data came; this is no error, so it is tried
            // again.
            if (errno == EINTR) {
                continue;
            }
            error = name + ": cannot read the script: " + std::strerror(errno);
            return done(false);
        }
        if (n == 0) {
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            // `text` holds the earlier reads and `i` the bytes before this one, so a script of
            // exactly `kMaxScriptBytes` passes and the next byte is refused.
            if (text.size() + static_cast<std::size_t>(i) >= kMaxScriptBytes) {
                error = name + ":" + std::to_string(line) + ": script longer than " +
                        std::to_string(kMaxScriptBytes) + " bytes";
                return done(false);
            }
            if (buf[i] == '\n') {
                ++line;
                lineBytes = 0;
            } else if (++lineBytes > kMaxLineBytes) {
                error = name + ":" + std::to_string(line) + ": line longer than " +
                        std::to_string(kMaxLineBytes) + " bytes";
                return done(false);
            }
        }
        // Appended only after the whole block has passed, so `text` never grows beyond the limit.
        text.append(buf, static_cast<std::size_t>(n));
    }
    done(true);
    return parseInto(text, name, out, error);
}

} // namespace

// The error comes out through a pointer, as everywhere in the engine; the readers above keep a
// plain string to write into.
bool parseScript(std::string_view text, const std::string& fileName, std::vector<Command>& out,
                 std::string* error) {
    std::string why;
    const bool ok = parseInto(text, fileName, out, why);
    // The message is copied out only on failure; after a success the caller's string keeps
    // whatever it held.
    if (!ok && error) {
        *error = why;
    }
    return ok;
}

bool loadScript(const std::string& path, std::vector<Command>& out, std::string* error) {
    std::string why;
    const bool ok = loadInto(path, out, why);
    if (!ok && error) {
        *error = why;
    }
    return ok;
}

} // namespace app
