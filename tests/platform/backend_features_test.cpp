// The backends' feature table: docs/platforms.md shows the code's own list, row for row, and each
// backend built here answers to its column; the template backend runs a loop to its end.
#include "platform/BackendFeatures.hpp"
#include "platform/headless/HeadlessPlatform.hpp"
#include "platform/template/TemplatePlatform.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string cell;
    std::getline(in, cell, '|'); // before the first bar
    while (std::getline(in, cell, '|')) {
        const auto first = cell.find_first_not_of(' ');
        const auto last = cell.find_last_not_of(' ');
        out.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    if (!out.empty() && out.back().empty()) {
        out.pop_back();
    }
    return out;
}

/// The table under docs/platforms.md's "| Feature |" header: backend -> feature -> cell.
std::map<std::string, std::map<std::string, std::string>> docsTable() {
    std::ifstream in(std::string(TRELVASK_SOURCE_DIR) + "/docs/platforms.md");
    std::string line;
    std::vector<std::string> backends;
    std::map<std::string, std::map<std::string, std::string>> table;
    while (std::getline(in, line)) {
        if (backends.empty()) {
            if (line.rfind("| Feature |", 0) == 0) {
                backends = cells(line);
                backends.erase(backends.begin());
                std::getline(in, line); // the rule under the header
            }
            continue;
        }
        if (line.rfind("|", 0) != 0) {
            break;
        }
        const std::vector<std::string> row = cells(line);
        for (std::size_t i = 1; i < row.size() && i <= backends.size(); ++i) {
            table[backends[i - 1]][row[0]] = row[i];
        }
    }
    return table;
}

TEST(BackendFeatures, DocsTableIsTheCodesList) {
    const auto table = docsTable();
    ASSERT_EQ(table.size(), eng::kBackendFeatures.size()) << "docs/platforms.md: no or another feature table";
    for (const eng::BackendFeatures& b : eng::kBackendFeatures) {
        const auto column = table.find(std::string(b.backend));
        ASSERT_NE(column, table.end()) << b.backend << " has no column";
        EXPECT_EQ(column->second.size(), eng::kFeatureNames.size()) << b.backend;
        for (std::size_t f = 0; f < eng::kFeatureNames.size(); ++f) {
            const auto cell = column->second.find(std::string(eng::kFeatureNames[f]));
            ASSERT_NE(cell, column->second.end()) << "no row " << eng::kFeatureNames[f];
            // A cell starts with yes or no; what follows says how.
            EXPECT_EQ(cell->second.rfind(b.has[f] ? "yes" : "no", 0), 0U)
                << b.backend << " / " << eng::kFeatureNames[f] << ": \"" << cell->second << "\"";
        }
    }
}

TEST(BackendFeatures, EachBackendBuiltHereHasItsColumn) {
    const eng::HeadlessPlatform headless;
    const eng::TemplatePlatform templ;
    for (const char* name : {headless.name(), templ.name()}) {
        EXPECT_TRUE(std::any_of(eng::kBackendFeatures.begin(), eng::kBackendFeatures.end(),
                                [&](const eng::BackendFeatures& b) { return b.backend == name; }))
            << name;
    }
}

/// Ends the loop after a few updates, counting what the backend asked for.
class ThreeUpdates : public eng::FrameStep {
public:
    int updates = 0;
    int draws = 0;
    bool update() override { return ++updates < 3; }
    void draw() override { ++draws; }
};

TEST(TemplateBackend, RunsTheLoopUntilAnUpdateEndsIt) {
    eng::TemplatePlatform platform;
    std::string why;
    EXPECT_FALSE(platform.canOpenWindow(&why));
    EXPECT_FALSE(why.empty());
    ThreeUpdates frame;
    platform.run(frame);
    EXPECT_EQ(frame.updates, 3);
    // No draw after the update that ended the game.
    EXPECT_LE(frame.draws, 2);
    EXPECT_GE(frame.draws, 1);
}

} // namespace
