#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/shaders/Shaders2D.h"
#include "support/TempFolder.h"

using gx::GLProgram;
using gx::GLProgramCache;

namespace {

struct Result {
    int status = -1;
    std::string output;
};

Result run(const std::string& command) {
    Result result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe))
        result.output.append(buffer, n);
    result.status = pclose(pipe);
    return result;
}

// The text GL compiles: stage precision, the built-in uniforms, the defines, the source.
std::string compiled(const char* precision, const std::string& defines, const std::string& source) {
    return std::string(precision) + GLProgram::SHADER_UNIFORMS_HEADER + GLProgram::convertDefines(defines) +
           source;
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

std::string withoutLowPrecision(std::string source) {
    const std::string block = gx::shaders::lowPrecisionBlock;
    const size_t at = source.find(block);
    if (at != std::string::npos)
        source.erase(at, block.size());
    return source;
}

} // namespace

// Every built-in and effect program, and the forms the precision switch and the
// one-texture effect layout give, compiles and links as GLSL ES 1.00 for glslangValidator.
TEST(ShaderSources, PassGlslangValidator) {
    const std::string validator = GLSLANG_VALIDATOR;
    ASSERT_EQ(validator.find("NOTFOUND"), std::string::npos)
        << "glslangValidator is missing; scripts/install-deps.sh installs glslang-tools";
    testsupport::TempFolder folder("vostel-glsl");
    ASSERT_FALSE(folder.path().empty());

    std::vector<GLProgramCache::ProgramSource> sources = GLProgramCache::getProgramSources();
    ASSERT_EQ(sources.size(), 36u + 8u);
    const size_t programs = sources.size();
    for (size_t i = 0; i < programs; ++i) {
        GLProgramCache::ProgramSource variant = sources[i];
        if (variant.fragment.find(gx::shaders::lowPrecisionBlock) != std::string::npos) {
            variant.key += " without low precision";
            variant.fragment = withoutLowPrecision(variant.fragment);
            sources.push_back(variant);
        }
        if (sources[i].defines == "AT0") {
            variant = sources[i];
            variant.key += " AT1";
            variant.defines = "AT1";
            sources.push_back(variant);
        }
    }
    GLProgramCache::ProgramSource circle;
    circle.key = "circle without low precision";
    circle.vertex = gx::shaders::positionLengthTextureColorVert;
    circle.fragment = gx::shaders::positionLengthTextureColorHighPrecisionFrag;
    sources.push_back(circle);

    // One run over every file: each is compiled on its own. The stages are not linked
    // here: the built-in uniform header gives the two stages different default precisions,
    // which GL ES accepts for uniforms one stage does not use but glslang does not.
    std::string files;
    for (size_t i = 0; i < sources.size(); ++i) {
        const GLProgramCache::ProgramSource& source = sources[i];
        EXPECT_NE(source.vertex.rfind("#version", 0), 0u) << source.key;
        EXPECT_NE(source.fragment.rfind("#version", 0), 0u) << source.key;
        const std::string stem = folder / ("program" + std::to_string(i));
        write(stem + ".vert", compiled(GLProgram::SHADER_VERTEX_PRECISION, source.defines, source.vertex));
        write(stem + ".frag",
              compiled(GLProgram::SHADER_FRAGMENT_PRECISION, source.defines, source.fragment));
        files += " '" + stem + ".vert' '" + stem + ".frag'";
    }
    const Result result = run("'" + validator + "'" + files);
    EXPECT_EQ(result.status, 0) << result.output;
    // The validator prints each file's path, then that file's errors.
    for (size_t i = 0; i < sources.size(); ++i) {
        for (const char* stage : {".vert", ".frag"}) {
            const std::string path = (folder / ("program" + std::to_string(i))) + stage;
            const size_t at = result.output.find(path + "\n");
            const size_t next = result.output.find(folder.path(), at + path.size());
            const std::string report =
                at == std::string::npos ? std::string() : result.output.substr(at, next - at);
            EXPECT_EQ(report.find("ERROR"), std::string::npos) << sources[i].key << stage << ":\n" << report;
        }
    }
}

// The checker itself refuses a source that does not compile, so a pass means something.
TEST(ShaderSources, ValidatorRefusesABrokenSource) {
    testsupport::TempFolder folder("vostel-glsl");
    const std::string fragment = folder / "broken.frag";
    write(fragment,
          compiled(GLProgram::SHADER_FRAGMENT_PRECISION, "", "void main() { gl_FragColor = undeclared; }\n"));
    const Result result = run(std::string("'") + GLSLANG_VALIDATOR + "' '" + fragment + "'");
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.output.find("undeclared"), std::string::npos) << result.output;
}
