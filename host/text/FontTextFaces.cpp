// Finding faces through fontconfig and opening them with FreeType.
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <map>
#include <utility>

#include "host/app/SanitizerBuild.h"
#include "host/text/FontTextInternal.h"

namespace host {

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool hasName(FcPattern* font, const char* object, const std::string& wanted) {
    FcChar8* value = nullptr;
    for (int n = 0; FcPatternGetString(font, object, n, &value) == FcResultMatch; ++n) {
        if (lower(reinterpret_cast<const char*>(value)) == wanted)
            return true;
    }
    return false;
}

FontFace faceOf(FcPattern* font) {
    FontFace face;
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
        return face;
    face.file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch)
        face.index = index;
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
        face.family = reinterpret_cast<const char*>(family);
    return face;
}

// Distance from an upright regular face; the smallest wins among a family's faces.
int styleDistance(FcPattern* font) {
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    const int w = weight > FC_WEIGHT_REGULAR ? weight - FC_WEIGHT_REGULAR : FC_WEIGHT_REGULAR - weight;
    return (slant != FC_SLANT_ROMAN ? 1000 : 0) + w;
}

FontFace lookUp(const std::string& name) {
    if (name.empty() || !FcInit())
        return {};
    const std::string wanted = lower(name);
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME,
                                            FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, all, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    if (!fonts)
        return {};

    // A full or PostScript name names one face; a family name picks its regular face.
    FontFace exact;
    FontFace family;
    int best = 1 << 30;
    for (int i = 0; i < fonts->nfont && exact.file.empty(); ++i) {
        FcPattern* font = fonts->fonts[i];
        if (hasName(font, FC_FULLNAME, wanted) || hasName(font, FC_POSTSCRIPT_NAME, wanted)) {
            exact = faceOf(font);
        } else if (hasName(font, FC_FAMILY, wanted)) {
            const int d = styleDistance(font);
            // Ties go to the lower file and index, so the choice does not depend on list order.
            FontFace candidate = faceOf(font);
            if (d < best || (d == best && std::make_pair(candidate.file, candidate.index) <
                                              std::make_pair(family.file, family.index))) {
                best = d;
                family = candidate;
            }
        }
    }
    FcFontSetDestroy(fonts);
    return exact.valid() ? exact : family;
}

FontFace matchFor(const char* family, const char* language) {
    if (!FcInit())
        return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (language)
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FontFace face;
    if (match) {
        face = faceOf(match);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return face;
}

std::mutex s_lookupMutex;

} // namespace

FontFace FontText::findFont(const std::string& name) {
    std::lock_guard<std::mutex> lock(s_lookupMutex);
    static std::map<std::string, FontFace> cache;
    auto it = cache.find(name);
    if (it != cache.end())
        return it->second;
    FontFace face = lookUp(name);
    cache.emplace(name, face);
    return face;
}

FontFace FontText::systemFont() {
    static const FontFace face = [] {
        FontFace chosen = findFont("WenQuanYi Micro Hei");
        if (!chosen.valid()) {
            std::lock_guard<std::mutex> lock(s_lookupMutex);
            chosen = matchFor("sans-serif", "zh-cn");
        }
        return chosen;
    }();
    return face;
}

namespace fonttext {

std::mutex& libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

FT_Face openFace(const FontFace& font) {
    static std::map<std::pair<std::string, int>, FT_Face> faces;
    if (!font.valid() || !library())
        return nullptr;
    const auto key = std::make_pair(font.file, font.index);
    auto it = faces.find(key);
    if (it != faces.end())
        return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library(), font.file.c_str(), font.index, &face) != 0 || !FT_IS_SCALABLE(face)) {
        if (face)
            FT_Done_Face(face);
        face = nullptr;
    }
    // A face that failed is remembered as null, so it is not tried on every call.
    faces.emplace(key, face);
    return face;
}

void setFaceSize(FT_Face face, double size) {
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64.0 + 0.5), 72, 72);
}

} // namespace fonttext
} // namespace host

#if VOSTEL_ASAN_BUILD
// fontconfig leaks a few bytes while it parses the system's configuration at its first
// use, and Mesa's software driver keeps some compiler allocations for the life of the
// process; neither is ours to mend, and they must not fail every sanitized run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:swrast_dri.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
// This toolchain's leak checker misreads glibc's slots for dynamically loaded thread-locals
// (the GL driver's among them) and crashes at exit; it then scans static TLS only.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
