// libFuzzer's mutations for the bound calls target, step by step rather than byte by byte: a
// new call drawn from the catalog (its class, one of its functions, arguments of the kinds one
// of its forms lists, random kinds for a hand-written function), a frame, a touch, a step
// dropped, copied or moved, one argument or target changed. Now and then the text goes to
// libFuzzer's own byte mutations, which the tolerant reader turns into steps again. Built into
// the fuzz build only.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BoundCallsCatalog.h"
#include "BoundCallsRunner.h"
#include "BoundCallsScript.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace boundcalls {

namespace {

const double kNumbers[] = {0,     1,    -1,    2,          3,          10,   100,  0.5,
                           0.001, 1e-7, 65536, 2147483647, 4294967296, 1e10, -1e10};
const char* const kStrings[] = {
    "",       "cells.png",     "page.png", "sheet.png", "format2.plist", "ortho.tmx", "gravity.plist",
    "figure", "binary_05.c3b", "a",        "node",      "hand_r",        "palm",      "sword",
    "bone0",  "ground",        "x"};
const char* const kCallbacks[] = {"remove",  "stop",    "clear", "cleanup", "empty",
                                  "replace", "release", "error", "nop"};
const double kTouchPoints[][2] = {{50, 390}, {50, 300}, {480, 320}, {100, 100}, {10, 630}};

struct ValueFields {
    const char* type;
    std::vector<const char*> fields;
};

const ValueFields kValueFields[] = {
    {"gx::Vec2", {"x", "y"}},
    {"gx::Vec3", {"x", "y", "z"}},
    {"gx::Vec4", {"x", "y", "z", "w"}},
    {"gx::Quaternion", {"x", "y", "z", "w"}},
    {"gx::Size", {"width", "height"}},
    {"gx::Rect", {"x", "y", "width", "height"}},
    {"gx::Color3B", {"r", "g", "b"}},
    {"gx::Color4B", {"r", "g", "b", "a"}},
    {"gx::Color4F", {"r", "g", "b", "a"}},
    {"gx::AffineTransform", {"a", "b", "c", "d", "tx", "ty"}},
    {"gx::BlendFunc", {"src", "dst"}},
    {"gx::TTFConfig", {"fontFilePath", "fontSize"}},
    {"gx::FontDefinition", {"fontName", "fontSize"}},
    {"gx::Texture2D::TexParams", {"minFilter", "magFilter", "wrapS", "wrapT"}},
};

class StepMaker {
public:
    StepMaker(const Catalog& catalog, unsigned seed) : _catalog(catalog), _random(seed) {}

    unsigned below(std::size_t n) { return n == 0 ? 0 : static_cast<unsigned>(_random() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }

    Argument number() {
        Argument a;
        a.kind = Argument::Kind::Number;
        a.number = kNumbers[below(sizeof kNumbers / sizeof kNumbers[0])];
        if (chance(10))
            a.number = -a.number;
        if (chance(3))
            a.number = below(2) ? std::nan("") : (below(2) ? HUGE_VAL : -HUGE_VAL);
        return a;
    }

    Argument string() {
        Argument a;
        a.kind = Argument::Kind::String;
        a.text = kStrings[below(sizeof kStrings / sizeof kStrings[0])];
        return a;
    }

    Argument callback() {
        Argument a;
        a.kind = Argument::Kind::Function;
        a.text = kCallbacks[below(sizeof kCallbacks / sizeof kCallbacks[0])];
        return a;
    }

    Argument slot() {
        Argument a;
        a.kind = Argument::Kind::Object;
        a.index = below(kPoolSize);
        return a;
    }

    Argument typed(const std::string& type) {
        Argument a;
        a.kind = Argument::Kind::TypedObject;
        a.text = type;
        a.index = below(3) == 0 ? 1 : 0;
        return a;
    }

    Argument object(const std::string& type) {
        const unsigned roll = below(100);
        if (roll < 65)
            return typed(type);
        if (roll < 80)
            return slot();
        if (roll < 90)
            return Argument();
        return typed(randomType());
    }

    Argument table(std::vector<std::pair<std::string, Argument>> items) {
        Argument a;
        a.kind = Argument::Kind::Table;
        a.items = std::move(items);
        return a;
    }

    Argument value(const std::string& type) {
        if (chance(8))
            return table({});
        for (const ValueFields& fields : kValueFields) {
            if (type != fields.type)
                continue;
            std::vector<std::pair<std::string, Argument>> items;
            for (const char* field : fields.fields)
                items.emplace_back(field,
                                   std::strstr(field, "font") == field && std::strcmp(field, "fontSize") != 0
                                       ? string()
                                       : smallNumber());
            return table(std::move(items));
        }
        // Lists: of numbers, strings or both.
        std::vector<std::pair<std::string, Argument>> items;
        const unsigned count = below(4);
        for (unsigned i = 0; i < count; ++i)
            items.emplace_back("", type.find("string") != std::string::npos || chance(50) ? string()
                                                                                          : smallNumber());
        if (type == "gx::Mat4") {
            items.clear();
            for (unsigned i = 0; i < 16; ++i)
                items.emplace_back("", smallNumber());
        }
        if (type == "gx::ValueMap" && chance(50))
            items = {{"name", string()}, {"x", smallNumber()}};
        return table(std::move(items));
    }

    Argument smallNumber() {
        if (chance(70)) {
            Argument a;
            a.kind = Argument::Kind::Number;
            a.number = static_cast<double>(below(5) * 50);
            return a;
        }
        return number();
    }

    Argument ofKind(const std::string& kind) {
        if (chance(8))
            return anyArgument();
        const std::size_t space = kind.find(' ');
        const std::string head = kind.substr(0, space);
        const std::string type = space == std::string::npos ? "" : kind.substr(space + 1);
        if (head == "number" || head == "enum") {
            if (head == "enum" && chance(70)) {
                Argument a;
                a.kind = Argument::Kind::Number;
                a.number = static_cast<double>(below(6)) - (chance(10) ? 2 : 0);
                return a;
            }
            return number();
        }
        if (head == "boolean") {
            Argument a;
            a.kind = Argument::Kind::Boolean;
            a.boolean = chance(50);
            return a;
        }
        if (head == "string")
            return string();
        if (head == "value")
            return chance(5) ? Argument() : value(type);
        if (head == "outvalue")
            return chance(50) ? Argument() : table({});
        if (head == "object")
            return object(type);
        if (head == "objects") {
            std::vector<std::pair<std::string, Argument>> items;
            const unsigned count = below(3);
            for (unsigned i = 0; i < count; ++i)
                items.emplace_back("", object(type));
            return table(std::move(items));
        }
        return anyArgument();
    }

    // An argument of any kind, for hand-written functions and for kinds the form does not take.
    Argument anyArgument() {
        switch (below(10)) {
        case 0:
            return Argument();
        case 1:
        case 2:
            return number();
        case 3:
            return string();
        case 4: {
            Argument a;
            a.kind = Argument::Kind::Boolean;
            a.boolean = chance(50);
            return a;
        }
        case 5:
            return slot();
        case 6:
        case 7:
            return callback();
        case 8:
            return table({{"", slot()}, {"", slot()}});
        default:
            return value(chance(50) ? "gx::Vec2" : "gx::Size");
        }
    }

    const std::string& randomType() { return _catalog.types()[below(_catalog.types().size())]; }

    Step call() {
        Step step;
        step.kind = Step::Kind::Call;
        const ClassInfo* info = nullptr;
        const Function* function = nullptr;
        for (int tries = 0; tries < 8 && function == nullptr; ++tries) {
            info = _catalog.find(randomType());
            if (info != nullptr && !info->functions.empty()) {
                // Makers of objects a quarter of the time, so the pool fills.
                if (chance(25)) {
                    std::vector<const Function*> makers;
                    for (const Function* f : info->functions)
                        if (f->owner == info->type &&
                            (f->name.compare(0, 6, "create") == 0 || f->name == "new"))
                            makers.push_back(f);
                    if (!makers.empty())
                        function = makers[below(makers.size())];
                }
                if (function == nullptr)
                    function = info->functions[below(info->functions.size())];
            }
        }
        if (function == nullptr)
            return frame();
        step.function = function->name;
        if (!function->forms.empty()) {
            const auto& form = function->forms[below(function->forms.size())];
            step.target = form[0] == "class" ? className(info->type) : target(info->type);
            for (std::size_t i = 1; i < form.size() && step.arguments.size() < kMaxArguments; ++i)
                step.arguments.push_back(ofKind(form[i]));
            if (chance(5) && step.arguments.size() < kMaxArguments)
                step.arguments.push_back(anyArgument());
            return step;
        }
        const bool maker = function->name.compare(0, 6, "create") == 0 || function->name == "new" ||
                           function->name == "getInstance";
        step.target = maker || chance(20) ? className(info->type) : target(info->type);
        const unsigned count = below(5);
        for (unsigned i = 0; i < count; ++i)
            step.arguments.push_back(anyArgument());
        return step;
    }

    Argument className(const std::string& type) {
        Argument a;
        a.kind = Argument::Kind::String;
        a.text = type;
        return a;
    }

    Argument target(const std::string& type) { return chance(80) ? typed(type) : slot(); }

    Step frame() {
        Step step;
        step.kind = Step::Kind::Frame;
        step.count = 1 + below(3);
        return step;
    }

    Step any() {
        const unsigned roll = below(100);
        Step step;
        if (roll < 62)
            return call();
        if (roll < 77)
            return frame();
        if (roll < 82) {
            step.kind = Step::Kind::Drain;
        } else if (roll < 85) {
            step.kind = Step::Kind::Gc;
        } else if (roll < 94) {
            step.kind = Step::Kind::Touch;
            static const char* const kPhases[] = {"began", "moved", "ended", "cancelled"};
            step.text = kPhases[roll < 92 ? (roll - 85) % 3 : 3];
            const auto& point = kTouchPoints[below(sizeof kTouchPoints / sizeof kTouchPoints[0])];
            step.x = point[0];
            step.y = point[1];
        } else if (roll < 96) {
            step.kind = Step::Kind::Text;
            step.text = chance(50) ? "abc" : "";
        } else {
            step.kind = Step::Kind::Keep;
            step.target = slot();
        }
        return step;
    }

    void mutate(std::vector<Step>& steps) {
        if (steps.empty()) {
            const unsigned count = 1 + below(6);
            for (unsigned i = 0; i < count; ++i)
                steps.push_back(any());
            return;
        }
        const std::size_t at = below(steps.size());
        Step& step = steps[at];
        const unsigned roll = below(100);
        if (roll < 35) {
            if (steps.size() < kMaxSteps)
                steps.insert(steps.begin() + static_cast<long>(below(steps.size() + 1)), any());
        } else if (roll < 45) {
            steps.erase(steps.begin() + static_cast<long>(at));
        } else if (roll < 70 && step.kind == Step::Kind::Call && !step.arguments.empty()) {
            Argument& argument = step.arguments[below(step.arguments.size())];
            argument =
                chance(50) ? anyArgument() : (argument.kind == Argument::Kind::Number ? number() : slot());
        } else if (roll < 75 && step.kind == Step::Kind::Call) {
            if (step.target.kind != Argument::Kind::String)
                step.target = chance(50) ? slot() : typed(randomType());
        } else if (roll < 82) {
            if (steps.size() < kMaxSteps)
                steps.insert(steps.begin() + static_cast<long>(at), step);
        } else if (roll < 90 && steps.size() > 1) {
            const std::size_t other = below(steps.size());
            std::swap(steps[at], steps[other]);
        } else if (step.kind == Step::Kind::Call && step.arguments.size() < kMaxArguments) {
            step.arguments.push_back(callback());
        } else {
            steps.push_back(frame());
        }
    }

private:
    const Catalog& _catalog;
    std::minstd_rand _random;
};

} // namespace

} // namespace boundcalls

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    using namespace boundcalls;
    StepMaker maker(targetCatalog(), seed);
    if (maker.chance(15))
        return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<Step> steps = parseScript(reinterpret_cast<const char*>(data), size);
    const unsigned rounds = 1 + maker.below(3);
    for (unsigned i = 0; i < rounds; ++i)
        maker.mutate(steps);
    std::string text = printScript(steps);
    while (text.size() > maxSize && !steps.empty()) {
        steps.pop_back();
        text = printScript(steps);
    }
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1, const uint8_t* data2,
                                            size_t size2, uint8_t* out, size_t maxOutSize,
                                            unsigned int seed) {
    using namespace boundcalls;
    StepMaker maker(targetCatalog(), seed);
    std::vector<Step> first = parseScript(reinterpret_cast<const char*>(data1), size1);
    const std::vector<Step> second = parseScript(reinterpret_cast<const char*>(data2), size2);
    first.resize(maker.below(first.size() + 1));
    for (std::size_t i = maker.below(second.size() + 1); i < second.size() && first.size() < kMaxSteps; ++i)
        first.push_back(second[i]);
    std::string text = printScript(first);
    while (text.size() > maxOutSize && !first.empty()) {
        first.pop_back();
        text = printScript(first);
    }
    std::memcpy(out, text.data(), text.size());
    return text.size();
}
