// The runner's flag table, its parser and the generated help.
#include "Flags.hpp"

#include "WholeNumber.hpp"

#include <array>
#include <utility>
#include <vector>

namespace app {

namespace {

/// False, with `message` in `error` when given.
bool fail(std::string* error, std::string message) {
    // A null `error` means the caller wants only the verdict, so the message is dropped.
    if (error) {
        *error = std::move(message);
    }
    // The result is false on every path, which lets a caller end with `return fail(...)` and
    // report and refuse in one step.
    return false;
}

// The `||` reaches `fail` only for an empty value, so a filled one costs no message. Callers pass
// the result of an assignment such as `o.dataDir = v`, so the option already holds the value when
// it is checked, even if it is then refused.
bool nonEmpty(const std::string& value, const char* what, std::string* error) {
    return !value.empty() || fail(error, std::string(what) + " must not be empty");
}

// The window refuses these rather than ignore them.
constexpr bool kHeadlessOnly = true;

// The table's order is the order of the help. The size in the type must match the entries: one too
// many does not compile, one too few leaves an entry with a null name that `findFlag` would then
// compare. The lambdas capture nothing, as they must to convert to the plain function pointer in
// `Flag`. A switch assigns true and returns that same true as its success.
const std::array<Flag, 18> kFlags = {{
    {"--headless", nullptr, "run without a window: play the script and write the trace",
     [](Options& o, const std::string&, std::string*) { return o.headless = true; }},
    {"--frame", "WxH", "device frame in pixels (default 1024x768)",
     [](Options& o, const std::string& v, std::string* e) {
         // On failure `parseFrame` leaves `o.frame` as it was, so the size set before stays in the
         // options.
         if (!parseFrame(v, o.frame)) {
             return fail(e, "--frame wants WIDTHxHEIGHT in whole pixels, got '" + v + "'");
         }
         return true;
     }},
    {"--renderer", "gles|software",
     "what draws: OpenGL ES 2.0 or our software renderer (default: gles in the window, software headless)",
     [](Options& o, const std::string& v, std::string* e) {
         // The match is exact, so "GLES" is refused. `RendererChoice::Default` cannot be asked for
         // by name; it stays only when the flag is absent.
         if (v == "gles") {
             o.renderer = RendererChoice::Gles;
         } else if (v == "software") {
             o.renderer = RendererChoice::Software;
         } else {
             return fail(e, "--renderer wants gles or software, got '" + v + "'");
         }
         return true;
     }},
    {"--fit", "class|keep",
     "the layout: class (the frame's class, the default) or keep (every picture in proportion)",
     [](Options& o, const std::string& v, std::string* e) {
         if (v == "keep" || v == "class") {
             // "class" writes false rather than nothing, so a later `--fit class` undoes an
             // earlier `--fit keep`.
             o.keepProportions = v == "keep";
             return true;
         }
         return fail(e, "--fit wants class or keep, got '" + v + "'");
     }},
    {"--data-dir", "DIR", "folder of the settings store",
     [](Options& o, const std::string& v, std::string* e) {
         return nonEmpty(o.dataDir = v, "--data-dir", e);
     }},
    {"--language", "CODE", "device language, e.g. fr",
     [](Options& o, const std::string& v, std::string* e) {
         return nonEmpty(o.language = v, "--language", e);
     }},
    {"--seed", "N", "seed of the random source (0 to 4294967295)",
     [](Options& o, const std::string& v, std::string* e) {
         long long n = 0;
         // The upper bound is the largest 32-bit unsigned value, which is what makes the narrowing
         // cast below lossless.
         if (!parseWhole(v, 0, 4294967295LL, n)) {
             return fail(e, "--seed wants a whole number from 0 to 4294967295, got '" + v + "'");
         }
         // Zero is a valid seed and also the field's default, so a separate mark is needed to tell
         // `--seed 0` from no seed.
         o.hasSeed = true;
         o.seed = static_cast<std::uint32_t>(n);
         return true;
     }},
    {"--script", "FILE", "commands to play ('-' reads standard input); without it: launch, one frame, quit",
     [](Options& o, const std::string& v, std::string* e) {
         return nonEmpty(o.scriptFile = v, "--script", e);
     },
     kHeadlessOnly},
    {"--trace", "FILE", "where the JSON lines go ('-', the default, is standard output)",
     [](Options& o, const std::string& v, std::string* e) {
         // `traceFile` is "-" by default, so `--trace -` could not be told from no flag by the
         // file name alone.
         o.traceGiven = true;
         return nonEmpty(o.traceFile = v, "--trace", e);
     },
     kHeadlessOnly},
    {"--monkey", "EVENTS", "play EVENTS random events instead of a script, checking the game as it goes",
     [](Options& o, const std::string& v, std::string* e) {
         long long n = 0;
         // The range starts at 1 because 0 in `monkeyEvents` stands for no monkey run.
         if (!parseWhole(v, 1, 1000000000LL, n)) {
             return fail(e, "--monkey wants a number of events from 1 to 1000000000, got '" + v + "'");
         }
         o.monkeyEvents = n;
         return true;
     },
     kHeadlessOnly},
    {"--java-classpath", "PATH", "start a Java VM with this class path for the bridge (default: no VM)",
     [](Options& o, const std::string& v, std::string* e) {
         return nonEmpty(o.javaClassPath = v, "--java-classpath", e);
     }},
    {"--assets", "DIR", "asset folder (default: the pack in the source tree)",
     [](Options& o, const std::string& v, std::string* e) { return nonEmpty(o.assets = v, "--assets", e); }},
    {"--draw", nullptr, "draw every frame as the window does, with the --renderer one (nothing is shown)",
     [](Options& o, const std::string&, std::string*) { return o.draw = true; }, kHeadlessOnly},
    {"--stats", "FILE",
     "at the end write the run's own figures (frames, wall and CPU time, peak memory) as JSON",
     [](Options& o, const std::string& v, std::string* e) { return nonEmpty(o.statsFile = v, "--stats", e); },
     kHeadlessOnly},
    {"--verbose", nullptr, "echo the game's log to standard error",
     [](Options& o, const std::string&, std::string*) { return o.verbose = true; }},
    {"--catalogue", nullptr, "print the game's levels, languages and screens as JSON and leave",
     [](Options& o, const std::string&, std::string*) { return o.catalogue = true; }},
    {"--help", nullptr, "this list",
     [](Options& o, const std::string&, std::string*) { return o.help = true; }},
    {"-h", nullptr, "the same", [](Options& o, const std::string&, std::string*) { return o.help = true; }},
}};

// Names must match in full; there are no abbreviations. The pointer leads into the static table,
// so it stays valid after the call, and null means an unknown flag.
const Flag* findFlag(const std::string& name) {
    for (const Flag& f : kFlags) {
        if (name == f.name) {
            return &f;
        }
    }
    return nullptr;
}

} // namespace

std::span<const Flag> flagTable() {
    return kFlags;
}

bool parseFrame(const std::string& text, eng::Size& out) {
    // The first 'x' splits the text: in "1136x640" it is at index 4, giving "1136" and "640".
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    long long w = 0;
    long long h = 0;
    // For "800x" the second `substr` starts exactly at the end of the text, which is allowed and
    // gives an empty string rather than an exception.
    if (!parseWhole(text.substr(0, x), 1, 16384, w) || !parseWhole(text.substr(x + 1), 1, 16384, h)) {
        return false;
    }
    // `out` is written only once both sides have passed. Whole numbers up to 16384 are exact in a
    // float.
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

namespace {

bool parseInto(int argc, const char* const* argv, Options& options, std::string* error) {
    // Counting starts at 1 because `argv[0]` is the program's name.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Only arguments starting with "--" are split, and at the first '=', so the value may
        // contain more of them. "--frame=800x600" has it at index 7 and becomes "--frame" and
        // "800x600", while "-h=1" stays whole and is an unknown flag.
        if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            // An empty `value` cannot show whether one was written: `--data-dir=` has an empty
            // value, `--data-dir` has none yet.
            inlineValue = true;
        }
        const Flag* flag = findFlag(arg);
        if (!flag) {
            return fail(error, "unknown flag '" + arg + "'");
        }
        if (flag->value) {
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    return fail(error, arg + " wants a value (" + flag->value + ")");
                }
                // Moving `i` on here consumes the value, so the loop does not look it up as a flag
                // next time round.
                value = argv[++i];
                // A missing value must not swallow the next flag ("--data-dir --verbose"); "-" alone
                // is a value (standard input or output).
                if (value.size() > 1 && value[0] == '-') {
                    return fail(error, arg + " wants a value (" + flag->value + "), got the flag '" + value +
                                           "' (write " + arg + "=" + value +
                                           " for a value that starts with '-')");
                }
            }
        } else if (inlineValue) {
            // A switch refuses even an empty value, as in `--help=`.
            return fail(error, arg + " takes no value");
        }
        // Flags take effect one by one, so a repeated one generally overwrites the earlier value,
        // and after a failure `options` keeps what the flags before it set.
        if (!flag->apply(options, value, error)) {
            return false;
        }
        // The flag is only noted here, not refused, because `--headless` may still follow, as in
        // `--script FILE --headless`. The first name is kept; it points at a string literal in the
        // table and so outlives the parsing.
        if (flag->headlessOnly && !options.headlessOnlyFlag) {
            options.headlessOnlyFlag = flag->name;
        }
    }
    return true;
}

} // namespace

bool parseFlags(int argc, const char* const* argv, Options& options, std::string* error) {
    return parseInto(argc, argv, options, error);
}

std::string helpText(const std::string& program) {
    std::string s = "usage: " + program + " [flags]              the game in a window\n";
    s += "       " + program + " --headless [flags]   a script of touches and keys played without a\n";
    s += "                                      window, what the game did written as JSON lines\n\n";
    std::vector<const char*> headlessOnly;
    for (const Flag& f : kFlags) {
        if (f.headlessOnly) {
            headlessOnly.push_back(f.name);
        }
    }
    // Joins the names as a sentence would: nothing before the first, " and " before the last, ", "
    // before the others. With the present table this gives "--script, --trace, --monkey, --draw
    // and --stats".
    for (std::size_t i = 0; i < headlessOnly.size(); ++i) {
        s += i == 0 ? "" : (i + 1 == headlessOnly.size() ? " and " : ", ");
        s += headlessOnly[i];
    }
    s += " are for --headless runs. Flags:\n";
    for (const Flag& f : kFlags) {
        std::string left = std::string("  ") + f.name;
        if (f.value) {
            left += std::string(" ") + f.value;
        }
        // Help starts in column 26 when the left part is shorter: "  --frame WxH" has 13
        // characters and gets 13 spaces. "  --renderer gles|software" has exactly 26, so it takes
        // the other branch and two spaces keep it apart from its help.
        if (left.size() < 26) {
            left.resize(26, ' ');
        } else {
            left += "  ";
        }
        s += left + f.help + "\n";
    }
    // Unlike the flags, this list is typed by hand. A change to `kShapes` in the script parser has
    // to be repeated here.
    s += "\nScript commands (one a line, '#' starts a comment): wait SECONDS, frames N, tap X Y,\n";
    s += "down X Y [ID], move X Y [ID], up X Y [ID], drag X1 Y1 X2 Y2 STEPS, key back, background,\n";
    s += "foreground, dump, screenshot FILE, quit. Coordinates are world coordinates (design units,\n";
    s += "origin bottom-left). Exit status: 0 done, 1 could not run, 2 bad flags or script, 3 the\n";
    s += "monkey found a fault (it prints the seed and the last events).\n";
    return s;
}

} // namespace app
