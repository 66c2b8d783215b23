// What users of the RMI libraries compile: the headers under rmi/nxf and rmi/nxe, reached
// through the one include root rmi/. Following their includes from that root alone must
// never need the internal root or asio, and the two libraries include nothing but
// themselves (the framework never the engine).

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = fs::path(VOSTEL_SOURCE_DIR) / "rmi";

struct Include {
    bool quoted;
    std::string name;
};

std::vector<Include> includesOf(const fs::path& file) {
    static const std::regex line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> found;
    std::ifstream in(file);
    std::string text;
    std::smatch match;
    while (std::getline(in, text))
        if (std::regex_search(text, match, line))
            found.push_back({match[1] == "\"", match[2]});
    return found;
}

std::vector<fs::path> filesUnder(const fs::path& folder, bool headersOnly) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || (!headersOnly && ext == ".cpp")))
            files.push_back(entry.path());
    }
    return files;
}

bool isAsio(const Include& include) {
    return include.name == "asio.hpp" || include.name.rfind("asio/", 0) == 0;
}

// Where a quoted include lands when only the public root is on the include path: beside
// the including file first, then under the root, as the compiler looks.
fs::path resolvePublic(const fs::path& from, const std::string& name) {
    for (const fs::path& candidate : {from.parent_path() / name, kRoot / name})
        if (fs::is_regular_file(candidate))
            return fs::canonical(candidate);
    return {};
}

} // namespace

TEST(RmiLayout, PublicHeadersReachNeitherTheInternalRootNorAsio) {
    const std::vector<fs::path> publicHeaders = [] {
        std::vector<fs::path> all = filesUnder(kRoot / "nxf", true);
        const std::vector<fs::path> engine = filesUnder(kRoot / "nxe", true);
        all.insert(all.end(), engine.begin(), engine.end());
        return all;
    }();
    ASSERT_GT(publicHeaders.size(), 50u);
    for (const fs::path& header : publicHeaders) {
        std::set<fs::path> seen;
        std::vector<fs::path> pending{fs::canonical(header)};
        while (!pending.empty()) {
            const fs::path file = pending.back();
            pending.pop_back();
            if (!seen.insert(file).second)
                continue;
            for (const Include& include : includesOf(file)) {
                EXPECT_FALSE(isAsio(include)) << header.lexically_relative(kRoot) << " reaches <"
                                              << include.name << "> through " << file;
                if (!include.quoted)
                    continue;
                const fs::path target = resolvePublic(file, include.name);
                EXPECT_FALSE(target.empty())
                    << header.lexically_relative(kRoot) << " reaches \"" << include.name
                    << "\", which the public root does not show, through " << file;
                if (!target.empty())
                    pending.push_back(target);
            }
        }
    }
}

TEST(RmiLayout, LibrariesIncludeOnlyThemselvesAndTheFrameworkNeverTheEngine) {
    for (const fs::path& file : filesUnder(kRoot, false)) {
        const std::string rel = file.lexically_relative(kRoot).generic_string();
        const bool framework = rel.rfind("nxf/", 0) == 0 || rel.rfind("internal/nxf/", 0) == 0;
        for (const Include& include : includesOf(file)) {
            if (!include.quoted)
                continue;
            const bool ours = include.name.rfind("nxf/", 0) == 0 || include.name.rfind("nxe/", 0) == 0;
            EXPECT_TRUE(ours) << rel << " includes \"" << include.name << "\"";
            if (framework) {
                EXPECT_NE(include.name.rfind("nxe/", 0), 0u) << rel << " includes \"" << include.name << "\"";
            }
        }
    }
}
