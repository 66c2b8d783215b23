/*
 * Typed readers over one JSON object, for loaders that must refuse a bad file and name the key at
 * fault. Each reader looks its key up through member(), checks the JSON type and only then writes
 * the output. Failures go through fail(), which keeps the first key in a string shared by every
 * FxJson, so a loader clears it before a file and reads it after a refusal.
 */
#include "game/fx/FxJson.h"

namespace gx {
namespace fx {

namespace {
std::string s_failedKey;
}

const std::string& FxJson::failedKey() {
    return s_failedKey;
}

void FxJson::clearFailedKey() {
    s_failedKey.clear();
}

bool FxJson::fail(const char* key) {
    // The first failure wins: if "size" fails and then "color", failedKey() still says "size"
    // until clearFailedKey().
    if (s_failedKey.empty())
        s_failedKey = key;
    return false;
}

const rapidjson::Value* FxJson::member(const char* key, bool required) {
    // Checked first because rapidjson's FindMember asserts on a value that is not an object.
    if (!_object.IsObject()) {
        fail(key);
        return nullptr;
    }
    const auto it = _object.FindMember(key);
    if (it == _object.MemberEnd()) {
        if (required)
            fail(key);
        return nullptr;
    }
    return &it->value;
}

bool FxJson::number(const char* key, float& out, bool required, float fallback) {
    const rapidjson::Value* value = member(key, required);
    if (value == nullptr) {
        out = fallback;
        return !required;
    }
    // A key that is present with the wrong type, null included, fails even when optional, and
    // leaves out as it was instead of taking the fallback.
    if (!value->IsNumber())
        return fail(key);
    out = static_cast<float>(value->GetDouble());
    return true;
}

bool FxJson::integer(const char* key, int32_t& out, bool required, int32_t fallback) {
    const rapidjson::Value* value = member(key, required);
    if (value == nullptr) {
        out = fallback;
        return !required;
    }
    // rapidjson keeps 3.0 as a double, so it fails here while 3 passes; so does an integer beyond
    // 32 bits.
    if (!value->IsInt())
        return fail(key);
    out = value->GetInt();
    return true;
}

bool FxJson::unsignedInteger(const char* key, uint32_t& out, bool required) {
    const rapidjson::Value* value = member(key, required);
    if (value == nullptr) {
        out = 0;
        return !required;
    }
    // A negative number fails here instead of wrapping round.
    if (!value->IsUint())
        return fail(key);
    out = value->GetUint();
    return true;
}

bool FxJson::boolean(const char* key, bool& out, bool required, bool fallback) {
    const rapidjson::Value* value = member(key, required);
    if (value == nullptr) {
        out = fallback;
        return !required;
    }
    if (!value->IsBool())
        return fail(key);
    out = value->GetBool();
    return true;
}

bool FxJson::string(const char* key, std::string& out, bool required) {
    const rapidjson::Value* value = member(key, required);
    if (value == nullptr) {
        out.clear();
        return !required;
    }
    if (!value->IsString())
        return fail(key);
    // Copied by length, so a NUL inside the JSON text survives and isSafeRelativeName() can find
    // it.
    out.assign(value->GetString(), value->GetStringLength());
    return true;
}

const rapidjson::Value* FxJson::object(const char* key, bool required) {
    const rapidjson::Value* value = member(key, required);
    if (value != nullptr && !value->IsObject()) {
        fail(key);
        return nullptr;
    }
    return value;
}

const rapidjson::Value* FxJson::array(const char* key, bool required) {
    const rapidjson::Value* value = member(key, required);
    if (value != nullptr && !value->IsArray()) {
        fail(key);
        return nullptr;
    }
    return value;
}

std::string modelFileName(const std::string& url) {
    const size_t dot = url.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    return url.substr(0, dot) + ".c3b";
}

bool isSafeRelativeName(const std::string& name) {
    return !(!name.empty() && name[0] == '/') && name.find("..") == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace fx
} // namespace gx
