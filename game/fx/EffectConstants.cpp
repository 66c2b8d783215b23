/*
 * Holds one parsed JSON object of name to word and turns the blend words of effect files into
 * OpenGL factor numbers. load() has to succeed before lookup() can return a stored word; until
 * then it returns an empty string. blendTypeToFactorNames looks up the word of each blend name in
 * turn and compares it with the file's word, and blendFactorFromName then turns the two factor
 * names it gave into numbers. The parsed document and the loaded flag are shared by the whole
 * process.
 */
#include "game/fx/EffectConstants.h"

#include <algorithm>
#include <cctype>

#include <rapidjson/document.h>

#include "base/Log.h"
#include "io/FileUtils.h"
#include "io/JsonNesting.h"

namespace gx {
namespace fx {

namespace {

// A function-local static is built on the first call, so code that runs during static
// initialisation of another source file still finds a constructed document.
rapidjson::Document& document() {
    static rapidjson::Document constants;
    return constants;
}

// Set after a successful parse and not cleared here, so a failed load() leaves lookup() returning
// empty strings and the next load() tries again.
bool s_loaded = false;

// name is a key of the constants file, not the word an effect file holds. source and destination
// must be spelled as in kFactors, or blendFactorFromName falls back to ONE.
struct BlendRow {
    const char* name;
    const char* source;
    const char* destination;
};

// The search stops at the first match, so if the constants file stores one word under two names,
// the earlier row decides.
const BlendRow kBlendRows[] = {
    {"BLEND_NONE", "ONE", "ZERO"},
    {"BLEND_ADDITIVE", "ONE", "ONE"},
    {"BLEND_COLOR", "SRC_COLOR", "ONE_MINUS_SRC_COLOR"},
    {"BLEND_SCREEN", "ONE", "ONE_MINUS_SRC_COLOR"},
    {"BLEND_ALPHA0", "ONE", "ONE_MINUS_SRC_ALPHA"},
    {"BLEND_ALPHA1", "DST_ALPHA", "ONE_MINUS_SRC_COLOR"},
    {"BLEND_ALPHA2", "DST_ALPHA", "ONE_MINUS_SRC_ALPHA"},
    {"BLEND_ALPHA3", "SRC_ALPHA", "ONE_MINUS_SRC_ALPHA"},
    {"BLEND_LIGHT", "SRC_COLOR", "ONE"},
    {"BLEND_OVERLAYER", "DST_COLOR", "ONE"},
    {"BLEND_MASKED", "ONE_MINUS_DST_ALPHA", "ONE"},
};

struct FactorRow {
    const char* name;
    uint32_t value;
};

// The values are the OpenGL enum numbers, so a result can go straight to the blend function. Names
// are in upper case because the search upper-cases its input first.
const FactorRow kFactors[] = {
    {"ZERO", 0},
    {"ONE", 1},
    {"SRC_COLOR", 0x300},
    {"ONE_MINUS_SRC_COLOR", 0x301},
    {"SRC_ALPHA", 0x302},
    {"ONE_MINUS_SRC_ALPHA", 0x303},
    {"DST_ALPHA", 0x304},
    {"ONE_MINUS_DST_ALPHA", 0x305},
    {"DST_COLOR", 0x306},
    {"SRC_ALPHA_SATURATE", 0x308},
    {"CONSTANT_ALPHA", 0x8003},
    {"ONE_MINUS_CONSTANT_ALPHA", 0x8004},
};

} // namespace

void EffectConstants::load() {
    if (s_loaded)
        return;
    const std::string text = FileUtils::getInstance()->getStringFromFile(kFile);
    if (!parseNestedJson(document(), text.c_str(), text.size(), "JsonConst")) {
        log("JsonConst Parse json failed");
        return;
    }
    s_loaded = true;
}

bool EffectConstants::isLoaded() {
    return s_loaded;
}

std::string EffectConstants::lookup(const char* name) {
    // FindMember requires an object, and a file may parse well with another JSON type at its root,
    // so that is checked as well as the flag.
    if (!s_loaded || !document().IsObject())
        return std::string();
    const auto it = document().FindMember(name);
    if (it == document().MemberEnd() || !it->value.IsString())
        return std::string();
    // The explicit length keeps a word whole even if it contains a NUL character.
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

// A file word equal to the one stored under BLEND_ALPHA3 gives SRC_ALPHA and ONE_MINUS_SRC_ALPHA,
// which blendFactorFromName turns into 0x302 and 0x303. Without a match, a pair the caller filled
// in beforehand is kept.
void blendTypeToFactorNames(const std::string& blendType, std::string& source, std::string& destination) {
    for (const BlendRow& row : kBlendRows) {
        if (EffectConstants::lookup(row.name) == blendType) {
            source = row.source;
            destination = row.destination;
            return;
        }
    }
    // One empty name replaces both, so a caller's half-filled pair is not mixed with a default.
    if (source.empty() || destination.empty()) {
        source = "ONE";
        destination = "ONE";
    }
}

uint32_t blendFactorFromName(const std::string& name) {
    std::string upper = name;
    // std::toupper is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the unsigned char parameter.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const FactorRow& row : kFactors)
        if (upper == row.name)
            return row.value;
    return 1;
}

} // namespace fx
} // namespace gx
