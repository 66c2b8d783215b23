// Every bound function that takes a number, called with the numbers at the edges: the int
// limits, the unsigned limit, +-2^53, NaN, +-infinity, -1 and 0, one argument (or one number
// field of a record argument: a point, a size, a colour) at a time, each call followed by a
// frame so that the value is used (drawn, stepped, scheduled, laid out).
// The calls are generated from the catalog the bound calls target reads (the bindings
// generator's <module>.kinds.lua tables and the target's forms of hand-written functions) and
// run through the same runner, as that target's inputs: a call is taken or refused as a Lua
// error; a sanitizer report, a crash or a hang fails the test.
//
// Usage: bound_calls_edges [--shard K/N] [--from I] [--print] [--only <type>:<name>,...]
//   --shard K/N   runs the inputs whose index is K modulo N (make test runs the shards apart)
//   --from I      starts at the input of index I (past one that failed)
//   --print       writes the inputs instead of running them (each is a bound_calls input)
//   --only        the inputs of these functions (<type>:<name>, separated by commas)
//
// One input per function, form and number argument or field: the receiver is made first (pool slot 2)
// and, for a node, added to the running scene (an action is run on a node there), then one
// object of each object argument's type; the other arguments take plain values (1, true, an
// image's name, a small table). A form whose number arguments begin as another's do is left to
// the shorter one.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BoundCallsCatalog.h"
#include "BoundCallsScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace boundcalls {

namespace {

const double kEdges[] = {
    static_cast<double>(std::numeric_limits<std::int32_t>::min()),
    static_cast<double>(std::numeric_limits<std::int32_t>::max()),
    static_cast<double>(std::numeric_limits<std::uint32_t>::max()),
    -9007199254740992.0,
    9007199254740992.0,
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    -1.0,
    0.0,
};

// Functions that take the edges only up to a small value, each for its reason: they do what
// the number says for as long as it says.
//  - gx.Console:wait sleeps the given seconds on the calling thread.
const std::map<std::string, double> kSmallOnly = {
    {"gx.Console:wait", 1.0},
};

// What the test leaves out, each for its reason. The bound calls target's own exclusions come
// first (BoundCallsFuzz.cpp: the program's end, the world outside, the harness's wiring); of
// those, the debug console is called here but for the entries below.
const std::map<std::string, const char*> kLeftOut = {
    {"gl:*", "the GL functions hand their numbers to the driver of the test's own context, which checks "
             "them (past an int they are clamped first, LuaGLBindings); a name or a state the engine uses, "
             "deleted or changed by them, is the script's own doing"},
    {"gx.Console:listenOnTCP", "opens a port on the machine's addresses; the port number is checked by the "
                               "console's own tests"},
    {"gx.Console:listenOnFileDescriptor", "would serve the test's own standard input or output"},
    {"gx.Console:send", "writes to a file descriptor the number names: the test's own output"},
};

// The bound calls target's exclusions that this test calls all the same.
const char* const kCalledHere[] = {"gx.Console:*"};

// How to make a receiver whose own class makes none (a singleton reached through another, an
// object only another makes), as the steps of an input: "$0" and "$1" stand for the next free
// pool slots, `made` is the one the object lands in and `slots` how many the steps fill. The
// Director and the running scene are the pool's first two objects.
struct Maker {
    const char* steps;
    unsigned made;
    unsigned slots;
};
const std::map<std::string, Maker> kMakers = {
    {"gx.Scheduler", {"call @0 getScheduler\n", 0, 1}},
    {"gx.ActionManager", {"call @0 getActionManager\n", 0, 1}},
    {"gx.EventDispatcher", {"call @0 getEventDispatcher\n", 0, 1}},
    {"gx.TextureCache", {"call @0 getTextureCache\n", 0, 1}},
    {"gx.Renderer", {"call @0 getRenderer\n", 0, 1}},
    {"gx.GLView", {"call @0 getOpenGLView\n", 0, 1}},
    {"gx.Console", {"call @0 getConsole\n", 0, 1}},
    {"gx.FrameBuffer", {"call @0 getOpenGLView\ncall gx.FrameBuffer getOrCreateDefaultFBO @$0\n", 1, 2}},
    {"gx.Mesh",
     {"call gx.Sprite3D create \"binary_01.c3b\"\ncall @1 addChild @$0\ncall @$0 getMeshByIndex 0\n", 1, 2}},
    {"SPX_AnimationData", {"call SPX_DataCache getData \"sprite.spx\"\n", 0, 1}},
    {"AStarGrid", {"call MapAStar getInstance\ncall @$0 getAStar 7 \"open\"\n", 1, 2}},
    {"gxexp.AudioProfile", {"call gxexp.AudioEngine getDefaultProfile\n", 0, 1}},
    {"gx.PolygonInfo", {"call gx.AutoPolygon generatePolygon \"cells.png\"\n", 0, 1}},
};
const std::map<std::string, unsigned> kPoolObjects = {{"gx.Director", 0}, {"gx.Scene", 1}};

// A table of plain values for a record argument.
Argument table(std::vector<std::pair<std::string, Argument>> items) {
    Argument a;
    a.kind = Argument::Kind::Table;
    a.items = std::move(items);
    return a;
}

Argument numberOf(double value) {
    Argument a;
    a.kind = Argument::Kind::Number;
    a.number = value;
    return a;
}

Argument stringOf(const std::string& text) {
    Argument a;
    a.kind = Argument::Kind::String;
    a.text = text;
    return a;
}

Argument slotOf(unsigned slot) {
    Argument a;
    a.kind = Argument::Kind::Object;
    a.index = slot;
    return a;
}

struct Record {
    const char* type;
    std::vector<const char*> fields;
};
const Record kRecords[] = {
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
};

Argument recordOf(const std::string& type) {
    for (const Record& record : kRecords) {
        if (type != record.type)
            continue;
        std::vector<std::pair<std::string, Argument>> items;
        for (const char* field : record.fields)
            items.emplace_back(field, numberOf(type == "gx::BlendFunc" ? (field[0] == 's' ? 1 : 771) : 16));
        return table(std::move(items));
    }
    if (type == "gx::TTFConfig" || type == "gx::FontDefinition")
        return table(
            {{"fontFilePath", stringOf("")}, {"fontName", stringOf("")}, {"fontSize", numberOf(12)}});
    if (type == "gx::Mat4") {
        std::vector<std::pair<std::string, Argument>> items;
        for (int i = 0; i < 16; ++i)
            items.emplace_back("", numberOf(i % 5 == 0 ? 1 : 0));
        return table(std::move(items));
    }
    // A list of records: three of them (the splines, the polygons and the Bezier curves take
    // at least that many); a list of numbers: sixteen (a matrix array's).
    const std::string list = "std::vector<";
    if (type.compare(0, list.size(), list) == 0) {
        const std::string item = type.substr(list.size(), type.size() - list.size() - 1);
        std::vector<std::pair<std::string, Argument>> items;
        const bool numbers = item == "float" || item == "int" || item == "unsigned";
        for (int i = 0; i < (numbers ? 16 : 3); ++i)
            items.emplace_back("", numbers ? numberOf(i % 5 == 0 ? 1 : 0) : recordOf(item));
        if (item == "gx::Vec2" || item == "gx::Vec3") {
            // Spread out, so that a polygon of them has an area.
            items[1].second.items[0].second = numberOf(64);
            items[2].second.items[1].second = numberOf(64);
        }
        return table(std::move(items));
    }
    if (type.find("string") != std::string::npos)
        return table({{"", stringOf("cells.png")}});
    return table({});
}

// The number fields of a record type; none for a type of another kind.
std::vector<std::string> numberFields(const std::string& type) {
    for (const Record& record : kRecords)
        if (type == record.type)
            return std::vector<std::string>(record.fields.begin(), record.fields.end());
    if (type == "gx::TTFConfig" || type == "gx::FontDefinition")
        return {"fontSize"};
    return {};
}

// The plain record of `type` with one field at `value`.
Argument recordWith(const std::string& type, const std::string& field, double value) {
    Argument record = recordOf(type);
    for (auto& item : record.items)
        if (item.first == field)
            item.second = numberOf(value);
    return record;
}

bool isNumberKind(const std::string& kind) {
    return kind == "number" || kind == "enum" || kind.compare(0, 7, "choice ") == 0;
}

std::string head(const std::string& kind) {
    return kind.substr(0, kind.find(' '));
}

std::string tail(const std::string& kind) {
    const std::size_t space = kind.find(' ');
    return space == std::string::npos ? "" : kind.substr(space + 1);
}

std::string firstWord(const std::string& list) {
    return list.substr(0, list.find(' '));
}

Step frameStep(unsigned count) {
    Step step;
    step.kind = Step::Kind::Frame;
    step.count = count;
    return step;
}

class Generator {
public:
    explicit Generator(const Catalog& catalog) : _catalog(catalog) {}

    // Every input, the functions with numbers it could not reach and those no catalog lists
    // (none of either when all goes well).
    std::vector<std::string> inputs(const std::string& only, std::vector<std::string>* unreached,
                                    std::vector<std::string>* unlisted) {
        std::vector<std::string> all;
        for (const std::string& type : _catalog.types()) {
            const ClassInfo* info = _catalog.find(type);
            for (const Function* function : info->functions) {
                if (function->owner != type)
                    continue;
                const std::string name = type + ":" + function->name;
                const bool chosen =
                    only.empty() || ("," + only + ",").find("," + name + ",") != std::string::npos;
                if (!chosen || kLeftOut.count(name) != 0 || kLeftOut.count(type + ":*") != 0)
                    continue;
                if (!function->listed)
                    unlisted->push_back(name);
                const std::size_t before = all.size();
                addInputs(*function, &all);
                if (all.size() == before && takesNumbers(*function))
                    unreached->push_back(name);
            }
        }
        return all;
    }

private:
    static bool takesNumbers(const Function& function) {
        for (const auto& form : function.forms)
            for (std::size_t i = 1; i < form.size(); ++i)
                if (isNumberKind(form[i]) ||
                    (head(form[i]) == "value" && !numberFields(tail(form[i])).empty()))
                    return true;
        return false;
    }

    void addInputs(const Function& function, std::vector<std::string>* out) {
        std::set<std::string> tried;
        // Shorter forms first: a longer one that starts as a shorter one adds only its tail.
        std::vector<const std::vector<std::string>*> forms;
        for (const auto& form : function.forms)
            forms.push_back(&form);
        std::stable_sort(forms.begin(), forms.end(),
                         [](const auto* a, const auto* b) { return a->size() < b->size(); });
        for (const auto* form : forms) {
            for (std::size_t position = 1; position < form->size(); ++position) {
                // A number, or each number field of a record.
                std::vector<std::string> fields;
                if (isNumberKind((*form)[position]))
                    fields.emplace_back();
                else if (head((*form)[position]) == "value")
                    fields = numberFields(tail((*form)[position]));
                for (const std::string& field : fields) {
                    std::string key;
                    for (std::size_t i = 0; i <= position; ++i)
                        key += (*form)[i] + "|";
                    if (!tried.insert(key + field).second)
                        continue;
                    std::string input;
                    if (makeInput(function, *form, position, field, &input))
                        out->push_back(input);
                }
            }
        }
    }

    // The steps that make an object of `type` (its own maker or a subclass's) and the slot it
    // lands in, counting the objects made so far; false when there is no maker.
    bool make(const std::string& type, unsigned* next, std::string* steps, unsigned* slot) {
        auto pooled = kPoolObjects.find(type);
        if (pooled != kPoolObjects.end()) {
            *slot = pooled->second;
            return true;
        }
        auto special = kMakers.find(type);
        if (special != kMakers.end()) {
            std::string text = special->second.steps;
            for (unsigned i = 0; i < special->second.slots; ++i) {
                const std::string mark = "$" + std::to_string(i);
                for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
                    text.replace(at, mark.size(), std::to_string(*next + i));
            }
            *steps += text;
            *slot = *next + special->second.made;
            *next += special->second.slots;
            return true;
        }
        const ClassInfo* info = _catalog.find(type);
        if (info == nullptr)
            return false;
        const Function* maker = nullptr;
        const std::vector<std::string>* form = nullptr;
        findMaker(type, &maker, &form);
        // An abstract class: the nearest subclass that makes itself.
        if (maker == nullptr) {
            for (const std::string& other : _catalog.types()) {
                if (other == type || !_catalog.isA(other, type) || kMakers.count(other) != 0 ||
                    kPoolObjects.count(other) != 0)
                    continue;
                findMaker(other, &maker, &form);
                if (maker != nullptr)
                    break;
            }
        }
        if (maker == nullptr) {
            // A singleton's getter.
            const Function* instance = _catalog.resolve(type, "getInstance");
            if (instance == nullptr)
                return false;
            *steps += "call " + type + " getInstance\n";
            *slot = (*next)++;
            return true;
        }
        Step step;
        step.kind = Step::Kind::Call;
        step.target = stringOf(maker->owner);
        step.function = maker->name;
        for (std::size_t i = 1; i < form->size(); ++i)
            step.arguments.push_back(plain((*form)[i], nullptr));
        *steps += printStep(step) + "\n";
        *slot = (*next)++;
        return true;
    }

    // The owner's own maker with the simplest form: fewest arguments, objects last.
    void findMaker(const std::string& type, const Function** maker, const std::vector<std::string>** form) {
        const ClassInfo* info = _catalog.find(type);
        int best = 1 << 20;
        for (const Function* f : info->functions) {
            if (f->owner != type)
                continue;
            const bool creates =
                f->name == "create" || f->name == "new" || f->name.compare(0, 6, "create") == 0;
            if (!creates)
                continue;
            for (const auto& candidate : f->forms) {
                if (candidate.empty() || candidate[0] != "class")
                    continue;
                // An object made with new is not initialised yet: a create reaches further.
                int cost = static_cast<int>(candidate.size()) * 10 + (f->name == "create" ? 0
                                                                      : f->name == "new"  ? 50
                                                                                          : 5);
                for (std::size_t i = 1; i < candidate.size(); ++i) {
                    const std::string h = head(candidate[i]);
                    if (h == "object" || h == "objects" || h == "function")
                        cost += 100;
                }
                if (cost < best) {
                    best = cost;
                    *maker = f;
                    *form = &candidate;
                }
            }
        }
    }

    // A plain argument of `kind`; object arguments take the helpers made for them.
    Argument plain(const std::string& kind, const std::map<std::string, unsigned>* helpers) {
        const std::string h = head(kind);
        if (h == "number")
            return numberOf(1);
        if (h == "enum")
            return numberOf(0);
        if (h == "choice")
            return numberOf(std::strtod(firstWord(tail(kind)).c_str(), nullptr));
        if (h == "boolean") {
            Argument a;
            a.kind = Argument::Kind::Boolean;
            a.boolean = true;
            return a;
        }
        if (h == "string")
            return stringOf("cells.png");
        if (h == "word")
            return stringOf(firstWord(tail(kind)));
        if (h == "type")
            return stringOf(tail(kind));
        if (h == "value")
            return recordOf(tail(kind));
        if (h == "outvalue")
            return table({});
        if (h == "function") {
            Argument a;
            a.kind = Argument::Kind::Function;
            a.text = "nothing";
            return a;
        }
        if ((h == "object" || h == "objects") && helpers != nullptr) {
            auto found = helpers->find(tail(kind));
            Argument object = found == helpers->end() ? Argument() : slotOf(found->second);
            return h == "object" ? object : table({{"", object}});
        }
        return Argument();
    }

    bool makeInput(const Function& function, const std::vector<std::string>& form, std::size_t position,
                   const std::string& field, std::string* out) {
        const std::string name = function.owner + ":" + function.name;
        const bool onClass = form[0] == "class";
        std::string steps;
        unsigned next = 2;
        unsigned receiver = 0;
        if (!onClass) {
            if (!make(function.owner, &next, &steps, &receiver))
                return false;
            std::string type = function.owner;
            if (receiver >= 2 && _catalog.isA(type, "gx.Node") && !_catalog.isA(type, "gx.Scene")) {
                steps += "call @1 addChild @" + std::to_string(receiver) + "\n";
            } else if (receiver >= 2 && _catalog.isA(type, "gx.Action")) {
                const unsigned node = next++;
                steps += "call gx.Node create\ncall @1 addChild @" + std::to_string(node) + "\n";
                steps += "call @" + std::to_string(node) + " runAction @" + std::to_string(receiver) + "\n";
            }
        }
        std::map<std::string, unsigned> helpers;
        for (std::size_t i = 1; i < form.size(); ++i) {
            const std::string h = head(form[i]);
            if (h != "object" && h != "objects")
                continue;
            const std::string type = tail(form[i]);
            if (helpers.count(type) != 0)
                continue;
            unsigned slot = 0;
            if (make(type, &next, &steps, &slot))
                helpers[type] = slot;
        }
        steps += "frame\n";
        double cap = std::numeric_limits<double>::infinity();
        auto small = kSmallOnly.find(name);
        if (small != kSmallOnly.end())
            cap = small->second;
        for (double edge : kEdges) {
            if (edge > cap)
                continue;
            Step call;
            call.kind = Step::Kind::Call;
            call.target = onClass ? stringOf(function.owner) : slotOf(receiver);
            call.function = function.name;
            for (std::size_t i = 1; i < form.size(); ++i)
                call.arguments.push_back(i != position   ? plain(form[i], &helpers)
                                         : field.empty() ? numberOf(edge)
                                                         : recordWith(tail(form[i]), field, edge));
            steps += printStep(call) + "\n";
            steps += printStep(frameStep(1)) + "\n";
        }
        steps += "frame 2\n";
        *out = "# " + name + " argument " + std::to_string(position) +
               (field.empty() ? "" : " field " + field) + "\n" + steps;
        return true;
    }

    const Catalog& _catalog;
};

} // namespace

} // namespace boundcalls

int main(int argc, char** argv) {
    using namespace boundcalls;
    unsigned shard = 0;
    unsigned shards = 1;
    bool print = false;
    std::size_t from = 0;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shard") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%u/%u", &shard, &shards) != 2 || shards == 0 || shard >= shards) {
                std::fprintf(stderr, "bound_calls_edges: --shard takes K/N with K < N\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc) {
            from = std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--print") == 0) {
            print = true;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(
                stderr,
                "usage: bound_calls_edges [--shard K/N] [--from I] [--print] [--only <type>:<name>,...]\n");
            return 2;
        }
    }
    std::string called;
    for (const char* name : kCalledHere)
        called += std::string(called.empty() ? "" : ",") + name;
    setenv("BOUND_CALLS_CALL", called.c_str(), 1);
    setenv("BOUND_CALLS_EVERY_TABLE", "1", 1);
    int noArguments = 1;
    char* programName[] = {argv[0], nullptr};
    char** noArgv = programName;
    LLVMFuzzerInitialize(&noArguments, &noArgv);

    std::vector<std::string> unreached;
    std::vector<std::string> unlisted;
    const std::vector<std::string> inputs = Generator(targetCatalog()).inputs(only, &unreached, &unlisted);
    for (const std::string& name : unlisted)
        std::fprintf(
            stderr,
            "bound_calls_edges: %s is listed by no catalog: a hand-written function has its forms in "
            "tools/bindings/handwritten.kinds.lua (an empty list when it takes no number)\n",
            name.c_str());
    for (const std::string& name : unreached)
        std::fprintf(stderr, "bound_calls_edges: %s takes numbers, and no input reaches it\n", name.c_str());
    if (!unreached.empty() || !unlisted.empty())
        return 1;
    std::size_t ran = 0;
    for (std::size_t i = shard; i < inputs.size(); i += shards) {
        if (i < from)
            continue;
        const std::string& input = inputs[i];
        if (print) {
            std::printf("%s\n", input.c_str());
            continue;
        }
        std::fprintf(stderr, "[%zu] %s", i, input.substr(0, input.find('\n') + 1).c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        ++ran;
    }
    std::fprintf(stderr, "bound_calls_edges: %zu of %zu inputs run\n", ran, inputs.size());
    return 0;
}
