#pragma once

// Strict reading of effect and particle files: a required key that is absent, or any key
// holding another JSON type than its reader expects, makes the reader fail and remember
// the key, so that the loader can name it in its refusal line.

#include <cstdint>
#include <string>

#include <rapidjson/document.h>

namespace gx {
namespace fx {

class FxJson {
public:
    explicit FxJson(const rapidjson::Value& object) : _object(object) {}

    bool has(const char* key) const { return _object.IsObject() && _object.HasMember(key); }
    // Present and not null: optional keys of particle files are read only then.
    bool given(const char* key) const { return has(key) && !_object[key].IsNull(); }

    // Any JSON number; an absent optional key leaves `fallback`.
    bool number(const char* key, float& out, bool required = false, float fallback = 0.0f);
    bool integer(const char* key, int32_t& out, bool required = false, int32_t fallback = 0);
    bool unsignedInteger(const char* key, uint32_t& out, bool required = false);
    bool boolean(const char* key, bool& out, bool required = false, bool fallback = false);
    bool string(const char* key, std::string& out, bool required = false);
    // The member itself, or null when absent (a required one fails).
    const rapidjson::Value* object(const char* key, bool required = false);
    const rapidjson::Value* array(const char* key, bool required = false);

    // Refuses a key whose value is out of bounds; always false.
    bool reject(const char* key) { return fail(key); }

    // The first key that failed, for the refusal line.
    static const std::string& failedKey();
    static void clearFailedKey();

private:
    const rapidjson::Value* member(const char* key, bool required);
    bool fail(const char* key);

    const rapidjson::Value& _object;
};

// "a.b.FBX" -> "a.b.c3b": the text from the last dot on becomes ".c3b"; empty without a dot.
std::string modelFileName(const std::string& url);
// Names taken from effect files must stay inside the effect folders: no "..", no leading
// "/", no backslash and no NUL.
bool isSafeRelativeName(const std::string& name);

} // namespace fx
} // namespace gx
