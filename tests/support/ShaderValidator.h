#pragma once
// Checks shader texts offline: each text behind the engine's stage header, in one run of
// glslangValidator (the path the build found, GLSLANG_VALIDATOR), as the GL ES driver sees it.

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "renderer/GLProgram.h"
#include "support/TempFolder.h"

namespace testsupport {

// Texts mapped to a name that tells where each came from (a program key, say). Adds one
// failure for every text that does not compile, with the name and the validator's report.
inline void expectShaderTextsCompile(const std::map<std::string, std::string>& vertexTexts,
                                     const std::map<std::string, std::string>& fragmentTexts) {
    const std::string validator = GLSLANG_VALIDATOR;
    ASSERT_EQ(validator.find("NOTFOUND"), std::string::npos) << "glslang-tools is missing";
    TempFolder folder("vostel-glsl");
    ASSERT_FALSE(folder.path().empty());

    std::string files;
    std::map<std::string, std::string> nameOfFile;
    int index = 0;
    for (const auto* texts : {&vertexTexts, &fragmentTexts}) {
        const bool vertex = texts == &vertexTexts;
        for (const auto& text : *texts) {
            const std::string path =
                folder / ("text" + std::to_string(index++) + (vertex ? ".vert" : ".frag"));
            std::ofstream(path) << (vertex ? gx::GLProgram::SHADER_VERTEX_PRECISION
                                           : gx::GLProgram::SHADER_FRAGMENT_PRECISION)
                                << gx::GLProgram::SHADER_UNIFORMS_HEADER << text.first;
            files += " '" + path + "'";
            nameOfFile[path] = text.second;
        }
    }
    std::string output;
    FILE* pipe = popen(("'" + validator + "'" + files + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe))
        output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << output.substr(0, 4000);
    // The validator prints each file's name before what it found in it.
    for (const auto& file : nameOfFile) {
        const size_t at = output.find(file.first + "\n");
        const size_t next = output.find(folder.path(), at == std::string::npos ? 0 : at + file.first.size());
        const std::string report = at == std::string::npos ? std::string() : output.substr(at, next - at);
        EXPECT_EQ(report.find("ERROR"), std::string::npos) << file.second << ":\n" << report;
    }
}

} // namespace testsupport
