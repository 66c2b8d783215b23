// Builds a script package from a folder of Lua files: each file becomes one module whose
// key is its path below the folder without the extension, with "/" turned into "."
// (zh/ui/Button.lua -> zh.ui.Button, Main.lua -> Main). The module table is the one entry
// of a zip archive, enciphered with XXTEA under the package key from io/Keys.h.
//   gxpack [--sign PRIVATE_KEY.pem] FOLDER OUTPUT
// With --sign, OUTPUT.sig receives the Ed25519 signature of OUTPUT, as downloaded
// packages need. Every script is compiled as the game would load it: one that does not
// compile is named with the line of its first error, and no package is written.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>
#include <minizip/zip.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include "DataFiles.h"
#include "io/Keys.h"

namespace fs = std::filesystem;

namespace {

using tools::encipher;
using tools::readFile;
using tools::writeFile;
using tools::zipEntry;

struct Module {
    std::string key;
    std::string chunk;
    std::string path; // the file it was read from, for messages
};

// Whether every module compiles, as the package loader will load it; names each one that does
// not, with the file and line of its first error ("src/Main.lua:3: '=' expected near 'x'").
bool compiles(const std::vector<Module>& modules) {
    std::unique_ptr<lua_State, decltype(&lua_close)> L(luaL_newstate(), lua_close);
    if (!L) {
        std::fprintf(stderr, "gxpack: no Lua state to compile the scripts in\n");
        return false;
    }
    bool all = true;
    for (const Module& module : modules) {
        const std::string chunkName = "@" + module.path;
        if (luaL_loadbuffer(L.get(), module.chunk.data(), module.chunk.size(), chunkName.c_str()) != 0) {
            const char* message = lua_tostring(L.get(), -1);
            std::fprintf(stderr, "gxpack: %s\n", message != nullptr ? message : module.path.c_str());
            all = false;
        }
        lua_settop(L.get(), 0);
    }
    return all;
}

bool collectModules(const fs::path& folder, std::vector<Module>* modules) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file())
            continue;
        const fs::path& file = it->path();
        const std::string extension = file.extension().string();
        if (extension != ".lua" && extension != ".luac")
            continue;
        std::string key = file.lexically_relative(folder).replace_extension().generic_string();
        std::replace(key.begin(), key.end(), '/', '.');
        Module module{key, std::string(), file.string()};
        if (!readFile(file.string(), &module.chunk)) {
            std::fprintf(stderr, "gxpack: cannot read %s\n", file.c_str());
            return false;
        }
        modules->push_back(std::move(module));
    }
    if (error) {
        std::fprintf(stderr, "gxpack: cannot list %s: %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    std::sort(modules->begin(), modules->end(),
              [](const Module& a, const Module& b) { return a.key < b.key; });
    return true;
}

// A size: one byte below 255, else 255 and a 4-byte little-endian int.
void putSize(std::string* out, size_t value) {
    if (value < 255) {
        out->push_back(static_cast<char>(value));
        return;
    }
    out->push_back(static_cast<char>(255));
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string moduleTable(const std::vector<Module>& modules) {
    std::string table;
    putSize(&table, modules.size());
    for (const Module& module : modules) {
        putSize(&table, module.key.size());
        table += module.key;
        putSize(&table, module.chunk.size());
        table += module.chunk;
    }
    return table;
}

bool sign(const std::string& keyPath, const std::string& message, std::string* signature) {
    FILE* file = std::fopen(keyPath.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_PrivateKey(file, nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::fclose(file);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1)
        return false;
    signature->assign(length, '\0');
    return EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(&(*signature)[0]), &length,
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

int usage() {
    std::fprintf(stderr, "usage: gxpack [--sign PRIVATE_KEY.pem] FOLDER OUTPUT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string keyPath;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--sign" && i + 1 < argc)
            keyPath = argv[++i];
        else if (!argument.empty() && argument[0] == '-')
            return usage();
        else
            positional.push_back(argument);
    }
    if (positional.size() != 2)
        return usage();
    const std::string& folder = positional[0];
    const std::string& output = positional[1];

    std::vector<Module> modules;
    if (!collectModules(folder, &modules))
        return 1;
    if (!compiles(modules)) {
        std::fprintf(stderr, "gxpack: no package written: a script does not compile\n");
        return 1;
    }
    std::string zip;
    if (!zipEntry("modules", moduleTable(modules), Z_DEFAULT_COMPRESSION, output + ".zip-part", &zip)) {
        std::fprintf(stderr, "gxpack: cannot make the zip archive\n");
        return 1;
    }
    const std::string package = encipher(zip, gx::keys::kScriptPackageKey);
    if (!writeFile(output, package)) {
        std::fprintf(stderr, "gxpack: cannot write %s\n", output.c_str());
        return 1;
    }
    if (!keyPath.empty()) {
        std::string signature;
        if (!sign(keyPath, package, &signature)) {
            std::fprintf(stderr, "gxpack: cannot sign with %s (an Ed25519 private key in PEM)\n",
                         keyPath.c_str());
            return 1;
        }
        if (!writeFile(output + ".sig", signature)) {
            std::fprintf(stderr, "gxpack: cannot write %s.sig\n", output.c_str());
            return 1;
        }
    }
    std::printf("gxpack: %zu modules -> %s\n", modules.size(), output.c_str());
    return 0;
}
