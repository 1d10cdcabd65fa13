// The browser build's C++ keeps only shims: each EM_JS or EM_ASM block in the engine carries
// values across in a few lines, and the JavaScript itself lives in web/site/*.js.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

/// Lines of the block that opens at `at` (up to its closing "});" or ")").
int blockLines(const std::string& text, std::size_t at) {
    const std::size_t end = text.find("});", at);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    int lines = 0;
    for (std::size_t i = at; i < stop; ++i) {
        lines += text[i] == '\n' ? 1 : 0;
    }
    return lines;
}

TEST(WebShims, EveryJavaScriptBlockInTheEngineIsAShim) {
    constexpr int kShimLines = 8;
    int blocks = 0;
    const std::filesystem::path engine = std::filesystem::path(TRELVASK_SOURCE_DIR) / "engine";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(engine)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".hpp") {
            continue;
        }
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (const char* opener : {"EM_JS(", "EM_ASM"}) {
            for (std::size_t at = s.find(opener); at != std::string::npos; at = s.find(opener, at + 1)) {
                ++blocks;
                EXPECT_LE(blockLines(s, at), kShimLines)
                    << entry.path().lexically_relative(engine).string() << ": a JavaScript block of "
                    << blockLines(s, at) << " lines (move it to web/site/)";
            }
        }
    }
    EXPECT_GT(blocks, 0) << "no shim found: the search looks in the wrong place";
}

} // namespace
