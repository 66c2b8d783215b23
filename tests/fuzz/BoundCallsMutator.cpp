// libFuzzer's mutations for the bound calls target, step by step rather than byte by byte: a
// new call drawn from the catalog (its class, one of its functions, arguments of the kinds one
// of its forms lists, random kinds for a hand-written function without forms), a frame, a
// touch, a step dropped, copied or moved, one argument or target changed, a callback's steps
// made or changed, or one of a few shapes of steps that a game's scripts are made of (a tree
// of nodes, a handler of each kind the engine calls, a composite action, a second scene, a
// script's own retains). Now and then the text goes to libFuzzer's own byte mutations, which
// the tolerant reader turns into steps again. Built into the fuzz build only.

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
const char* const kStrings[] = {"",
                                "cells.png",
                                "page.png",
                                "sheet.png",
                                "format2.plist",
                                "ortho.tmx",
                                "gravity.plist",
                                "figure",
                                "binary_05.c3b",
                                "a",
                                "node",
                                "hand_r",
                                "palm",
                                "sword",
                                "bone0",
                                "ground",
                                "x",
                                "tone.wav",
                                "e",
                                "http://peer/page",
                                "ws://peer/echo",
                                "127.0.0.1:rmi"};
const char* const kCallbacks[] = {"remove",  "stop",    "clear", "cleanup", "empty",
                                  "replace", "release", "error", "nop"};
const double kTouchPoints[][2] = {{50, 390}, {50, 300}, {480, 320}, {100, 100}, {10, 630}};

// What a callback does to the objects around it, most of the time: the calls that take a
// walk's ground from under it, removals first.
const char* const kRemovals[] = {"removeFromParent",  "removeFromParentAndCleanup",
                                 "removeAllChildren", "removeAllChildrenWithCleanup",
                                 "removeChild",       "cleanup",
                                 "stopAllActions",    "release"};
const char* const kUpsetting[] = {"removeFromParent",
                                  "removeFromParentAndCleanup",
                                  "removeAllChildren",
                                  "removeAllChildrenWithCleanup",
                                  "removeChild",
                                  "removeChildByTag",
                                  "cleanup",
                                  "stopAllActions",
                                  "stopAction",
                                  "stop",
                                  "release",
                                  "autorelease",
                                  "retain",
                                  "onExit",
                                  "onEnter",
                                  "unscheduleAllCallbacks",
                                  "unscheduleUpdate",
                                  "removeAllItems",
                                  "removeItem",
                                  "removeEventListener",
                                  "removeEventListenersForTarget",
                                  "removeAllEventListeners",
                                  "setVisible",
                                  "runAction",
                                  "addChild",
                                  "setParent",
                                  "setStencil",
                                  "setUserObject",
                                  "removeAllProtectedChildren",
                                  "setTarget",
                                  "visit",
                                  "pause",
                                  "removeAllActions",
                                  "unscheduleAll",
                                  "removeAllEventListeners",
                                  "removeEventListenersForTarget"};

// The Director's calls of the frame loop and of the scene stack, and its parts whose lists a
// callback may empty (a later step's "@-1"), made from inside callbacks.
const char* const kDirectorCalls[] = {"mainLoop",
                                      "drawScene",
                                      "popScene",
                                      "pushScene",
                                      "replaceScene",
                                      "popToRootScene",
                                      "popToSceneStackLevel",
                                      "runWithScene",
                                      "handleTouchesBegin",
                                      "handleTouchesEnd",
                                      "getRunningScene",
                                      "purgeCachedData",
                                      "getEventDispatcher",
                                      "getScheduler",
                                      "getActionManager"};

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

// The ways a node holds another.
const char* const kHolders[] = {"addChild",  "setUserObject", "addProtectedChild", "setStencil",
                                "setTarget", "runAction",     "pushBackCustomItem"};

// Shapes of steps a game's scripts are made of. "$B" is a callback with steps of its own, "$U"
// one that first takes away its caller's parent or an object made just before,
// "$N" a node of the pool (the scene, one made lately, or one of a type), "$H" a way to hold.
const char* const kShapes[] = {
    // A tree three levels deep under the scene, a handler on its middle.
    "call gx.Node create\ncall gx.Node create\ncall gx.Node create\ncall $N addChild @-3\n"
    "call @-3 addChild @-2\ncall @-2 addChild @-1\ncall @-2 registerScriptHandler $B\nframe\n",
    // Siblings with enter, exit and cleanup handlers.
    "call gx.Node create\ncall gx.Node create\ncall @-1 registerScriptHandler $B\n"
    "call @-2 registerScriptHandler $B\ncall $N addChild @-1\ncall $N addChild @-2\nframe\n",
    // An update handler.
    "call gx.Node create\ncall $N addChild @-1\ncall @-1 scheduleUpdateWithPriorityLua $B 0\nframe 2\n",
    // A scheduler's script timer.
    "call @0 getScheduler\ncall @-1 scheduleScriptFunc $B 0 false\nframe 2\n",
    // Touch listeners, one by one and all at once, through the Director's dispatcher and a
    // node's.
    "call gx.EventListenerTouchOneByOne create\ncall @-1 registerScriptHandler $B 40\n"
    "call @-1 registerScriptHandler $B 42\ncall @0 getEventDispatcher\n"
    "call @-1 addEventListenerWithSceneGraphPriority @-2 $N\ntouch began 480 320\ntouch ended 480 320\n",
    "call gx.EventListenerTouchAllAtOnce create\ncall @-1 registerScriptHandler $B 44\n"
    "call $N getEventDispatcher\ncall @-1 addEventListenerWithFixedPriority @-2 1\n"
    "touch began 100 100\ntouch ended 100 100\n",
    // A keyboard listener.
    "call gx.EventListenerKeyboard create\ncall @-1 registerScriptHandler $B 38\n"
    "call @0 getEventDispatcher\ncall @-1 addEventListenerWithSceneGraphPriority @-2 $N\nkey 6\n",
    // A custom event, dispatched by the script.
    "call gx.EventListenerCustom create \"e\" $B\ncall @0 getEventDispatcher\n"
    "call @-1 addEventListenerWithFixedPriority @-2 1\ncall @-1 dispatchCustomEvent \"e\"\n",
    // A listener to the Director's own events, which come while the frame updates, visits and
    // draws.
    "call gx.EventListenerCustom create \"director_after_visit\" $B\ncall @0 getEventDispatcher\n"
    "call @-1 addEventListenerWithFixedPriority @-2 1\ncall gx.Sprite create \"cells.png\"\n"
    "call $N addChild @-1\ndrain\nframe 2\n",
    // A call-func inside a sequence.
    "call gx.CallFunc create $B\ncall gx.DelayTime create 0.01\ncall gx.Sequence create {@-1 @-2 @-1}\n"
    "call $N runAction @-1\nframe 3\n",
    // A node drawn by a script, beside nodes drawn before and after it.
    "call gx.GLNode create\ncall @-1 registerScriptDrawHandler $B\ncall $N addChild @-1\nframe\n",
    "call gx.Sprite create \"cells.png\"\ncall $N addChild @-1\ncall gx.GLNode create\n"
    "call @-1 registerScriptDrawHandler $B\ncall $N addChild @-1\ncall gx.Sprite create \"cells.png\"\n"
    "call $N addChild @-1\ndrain\nframe\n",
    // A button with touch and click listeners, touched.
    "call gxui.Button create\ncall @-1 setTouchEnabled true\ncall @-1 ignoreContentAdaptWithSize false\n"
    "call @-1 setContentSize {width=960 height=640}\ncall @-1 setPosition {x=480 y=320}\n"
    "call @-1 addTouchEventListener $B\ncall @-1 addClickEventListener $B\ncall $N addChild @-1\nframe\n"
    "touch began 480 320\ntouch ended 480 320\nframe\n",
    // Widgets inside a container, each with a listener, touched: a radio button in its
    // group, a check box and a slider in a layout, a page view swiped.
    "call gxui.RadioButtonGroup create\ncall $N addChild @-1\ncall gxui.RadioButton create \"cells.png\" "
    "\"page.png\"\n"
    "call @-1 setTouchEnabled true\ncall @-1 ignoreContentAdaptWithSize false\n"
    "call @-1 setContentSize {width=960 height=640}\n"
    "call @-1 setPosition {x=480 y=320}\ncall @-2 addChild @-1\ncall @-2 addRadioButton @-1\n"
    "call @-2 addEventListener $B\ncall @-1 addEventListener $B\nframe\ntouch began 480 320\ntouch ended 480 "
    "320\n"
    "frame\n",
    "call gxui.Layout create\ncall $N addChild @-1\ncall gxui.CheckBox create \"cells.png\" \"page.png\"\n"
    "call @-1 setTouchEnabled true\ncall @-1 ignoreContentAdaptWithSize false\n"
    "call @-1 setContentSize {width=960 height=640}\n"
    "call @-1 setPosition {x=480 y=320}\ncall @-2 addChild @-1\ncall @-1 addEventListener $B\n"
    "call @-1 addTouchEventListener $B\nframe\ntouch began 480 320\ntouch ended 480 320\nframe\n",
    "call gxui.Layout create\ncall $N addChild @-1\ncall gxui.Slider create \"cells.png\" \"page.png\"\n"
    "call @-1 setTouchEnabled true\ncall @-1 ignoreContentAdaptWithSize false\n"
    "call @-1 setContentSize {width=960 height=640}\n"
    "call @-1 setPosition {x=480 y=320}\ncall @-2 addChild @-1\ncall @-1 addEventListener $B\nframe\n"
    "touch began 480 320\ntouch moved 500 320\ntouch ended 500 320\nframe\n",
    "call gxui.PageView create\ncall @-1 setContentSize {width=960 height=640}\ncall @-1 setTouchEnabled "
    "true\n"
    "call $N addChild @-1\ncall gxui.Layout create\ncall @-1 setContentSize {width=960 height=640}\n"
    "call @-2 addPage @-1\ncall gxui.Layout create\ncall @-1 setContentSize {width=960 height=640}\n"
    "call @-3 addPage @-1\ncall @-3 addEventListener $B\nframe\ntouch began 900 320\ntouch moved 500 320\n"
    "touch moved 100 320\ntouch ended 100 320\nframe 3\n",
    // A menu item's tap handler.
    "call gx.Label createWithSystemFont \"item\" \"\" 40\ncall gx.MenuItemLabel create @-1\n"
    "call @-1 registerScriptTapHandler $B\ncall gx.Menu createWithItem @-2\ncall $N addChild @-1\nframe\n"
    "touch began 480 320\ntouch ended 480 320\n",
    // A composite action whose inner actions stay in the pool, run, then one inner action
    // elsewhere.
    "call gx.MoveBy create 1 {x=10 y=0}\ncall gx.RotateBy create 1 30\ncall gx.Sequence create {@-2 @-1}\n"
    "call $N runAction @-1\nframe\ncall gx.Node create\ncall $N addChild @-1\ncall @-1 runAction @-3\nframe "
    "2\n",
    "call gx.ScaleBy create 1 2\ncall gx.FadeOut create 1\ncall gx.Spawn create {@-2 @-1}\n"
    "call gx.RepeatForever create @-1\ncall $N runAction @-1\nframe\ncall $N runAction @-3\nframe 2\n",
    // A second scene pushed and popped.
    "call gx.Scene create\ncall @0 pushScene @-1\nframe\ncall @0 popScene\nframe 2\n",
    // Lights, grids, stencils and user objects.
    "call gx.PointLight create {x=0 y=0 z=100} {r=255 g=255 b=255} 1000\ncall $N addChild @-1\nframe\n",
    "call gx.NodeGrid create\ncall $N addChild @-1\ncall gx.Waves3D create 5 {width=4 height=4} 2 30\n"
    "call @-2 runAction @-1\nframe 2\n",
    "call gx.ClippingNode create\ncall gx.DrawNode create\ncall @-2 setStencil @-1\ncall $N addChild "
    "@-2\nframe\n",
    // Two nodes that hold each other, each by one of the ways a node holds another.
    "call gx.Node create\ncall gx.Node create\ncall @-2 $H @-1\ncall @-1 $H @-2\ndrain\nframe\n",
    "call gx.ClippingNode create\ncall gx.NodeGrid create\ncall @-2 $H @-1\ncall @-1 $H @-2\n"
    "call $N addChild @-1\ndrain\nframe\n",
    // A script's own retains and releases, casts and ownership.
    "call $N retain\ncall $N release\ncall $N release\ndrain\nframe\n",
    "call gx.Node create\ncall @-1 autorelease\ndrain\nframe\n",
    "call tolua cast $N \"gx.Node\"\ncall tolua takeownership @-1\ngc\nframe\n",
    // A skin node's and an SPX sprite's handlers.
    "call gx.SkinNode create\ncall $N addChild @-1\ncall @-1 setEventListener $B\ncall @-1 setSource "
    "\"figure\"\n"
    "frame 2\n",
    // Finish callbacks of sounds and of saved pictures.
    "call gxexp.AudioEngine play2d \"tone.wav\"\ncall gxexp.AudioEngine setFinishCallback 0 $B\nwait\nframe "
    "2\n",
    "call gx.RenderTexture create 16 16\ncall $N addChild @-1\ncall @-1 saveToFile \"shot.png\" true "
    "$B\nframe 2\n",
    // Peers on the loopback: a WebSocket, an HTTP request and an RMI session.
    "call gx.WebSocket create \"ws://peer/echo\"\ncall @-1 registerScriptHandler $B 0\n"
    "call @-1 registerScriptHandler $B 1\nwait\ncall @-1 sendString \"a\"\nwait\ncall @-1 close\nwait\n",
    "call gx.XMLHttpRequest new\ncall @-1 registerScriptHandler $B\ncall @-1 open \"GET\" "
    "\"http://peer/page\"\n"
    "call @-1 send\nwait\nwait\n",
    "call CLuaSessionManager getInstance\ncall @-1 createSession $B 1 \"127.0.0.1:rmi\"\nwait\nwait\n"
    "call @-1 removeSession 1\nwait\n",
};

class StepMaker {
public:
    StepMaker(const Catalog& catalog, unsigned seed) : _catalog(catalog), _random(seed) {}

    unsigned below(std::size_t n) { return n == 0 ? 0 : static_cast<unsigned>(_random() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    template <typename T, std::size_t N> const T& pick(const T (&items)[N]) { return items[below(N)]; }

    Argument number() {
        Argument a;
        a.kind = Argument::Kind::Number;
        a.number = pick(kNumbers);
        if (chance(10))
            a.number = -a.number;
        if (chance(3))
            a.number = below(2) ? std::nan("") : (below(2) ? HUGE_VAL : -HUGE_VAL);
        return a;
    }

    Argument numberOf(double value) {
        Argument a;
        a.kind = Argument::Kind::Number;
        a.number = value;
        return a;
    }

    Argument string() {
        Argument a;
        a.kind = Argument::Kind::String;
        a.text = pick(kStrings);
        return a;
    }

    // A callback: most of the time one with steps of its own, made for a call on `type`.
    Argument callback(const std::string& type, std::size_t depth) {
        Argument a;
        a.kind = Argument::Kind::Function;
        if (depth < kMaxBodyDepth && chance(75)) {
            a.hasBody = true;
            const unsigned count = 1 + below(3) + (chance(20) ? below(3) : 0);
            for (unsigned i = 0; i < count; ++i)
                a.body.push_back(bodyStep(type, depth + 1));
            return a;
        }
        a.text = pick(kCallbacks);
        return a;
    }

    // A callback whose first step takes something away from around its caller (`around`: its
    // parent, a sibling), then a few steps of any kind.
    Argument upsettingCallback(const Argument& around) {
        Argument a;
        a.kind = Argument::Kind::Function;
        a.hasBody = true;
        Step first = callOn(around, "gx.Node", 1);
        if (const Function* f = _catalog.resolve("gx.Node", pick(kRemovals))) {
            first.function = f->name;
            first.arguments.clear();
            fill(first, *f, "gx.Node", false, 1);
        }
        a.body.push_back(first);
        for (unsigned i = below(3); i > 0; --i)
            a.body.push_back(bodyStep("gx.Node", 1));
        return a;
    }

    Argument slot() {
        Argument a;
        a.kind = Argument::Kind::Object;
        a.index = below(kPoolSize);
        return a;
    }

    Argument recent() {
        Argument a;
        a.kind = Argument::Kind::Recent;
        a.index = 1 + below(4);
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
        if (roll < 55)
            return typed(type);
        if (roll < 68)
            return slot();
        if (roll < 78)
            return recent();
        if (roll < 86)
            return Argument();
        return typed(randomType());
    }

    // A node: the running scene, one made lately or one of the pool's nodes.
    Argument node() {
        const unsigned roll = below(100);
        if (roll < 30) {
            Argument a;
            a.kind = Argument::Kind::Object;
            a.index = 1;
            return a;
        }
        if (roll < 60)
            return recent();
        return typed(chance(70) ? "gx.Node" : randomType());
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
        if (chance(70))
            return numberOf(static_cast<double>(below(5) * 50));
        return number();
    }

    // One of the words after the kind's head: "choice 40 42" a number, "word e f" a string.
    Argument choice(const std::string& list, bool numbers) {
        std::vector<std::string> words;
        std::size_t at = 0;
        while (at < list.size()) {
            std::size_t end = list.find(' ', at);
            if (end == std::string::npos)
                end = list.size();
            if (end > at)
                words.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        if (words.empty())
            return Argument();
        const std::string& word = words[below(words.size())];
        if (numbers)
            return numberOf(std::strtod(word.c_str(), nullptr));
        Argument a;
        a.kind = Argument::Kind::String;
        a.text = word;
        return a;
    }

    Argument ofKind(const std::string& kind, const std::string& owner, std::size_t depth) {
        if (chance(6))
            return anyArgument(owner, depth);
        const std::size_t space = kind.find(' ');
        const std::string head = kind.substr(0, space);
        const std::string type = space == std::string::npos ? "" : kind.substr(space + 1);
        if (head == "number" || head == "enum") {
            if (head == "enum" && chance(70))
                return numberOf(static_cast<double>(below(6)) - (chance(10) ? 2 : 0));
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
        if (head == "function")
            return callback(owner, depth);
        if (head == "choice" || head == "word")
            return chance(90) ? choice(type, head == "choice") : number();
        if (head == "type") {
            Argument a;
            a.kind = Argument::Kind::String;
            a.text = chance(60) ? std::string(type) : randomType();
            return a;
        }
        return anyArgument(owner, depth);
    }

    // An argument of any kind, for hand-written functions and for kinds the form does not take.
    Argument anyArgument(const std::string& owner, std::size_t depth) {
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
            return chance(50) ? slot() : recent();
        case 6:
        case 7:
            return callback(owner, depth);
        case 8:
            return table({{"", slot()}, {"", slot()}});
        default:
            return value(chance(50) ? "gx::Vec2" : "gx::Size");
        }
    }

    const std::string& randomType() { return _catalog.types()[below(_catalog.types().size())]; }

    const Function* maker(const ClassInfo& info) {
        std::vector<const Function*> makers;
        for (const Function* f : info.functions)
            if (f->owner == info.type && (f->name.compare(0, 6, "create") == 0 || f->name == "new"))
                makers.push_back(f);
        return makers.empty() ? nullptr : makers[below(makers.size())];
    }

    // Arguments for `function`, called on `target` (a class table or an object of `type`).
    void fill(Step& step, const Function& function, const std::string& type, bool classTarget,
              std::size_t depth) {
        if (!function.forms.empty()) {
            std::vector<const std::vector<std::string>*> fitting;
            for (const auto& form : function.forms)
                if ((form[0] == "class") == classTarget)
                    fitting.push_back(&form);
            const auto& form = fitting.empty() ? function.forms[below(function.forms.size())]
                                               : *fitting[below(fitting.size())];
            for (std::size_t i = 1; i < form.size() && step.arguments.size() < kMaxArguments; ++i)
                step.arguments.push_back(ofKind(form[i], type, depth));
            if (chance(5) && step.arguments.size() < kMaxArguments)
                step.arguments.push_back(anyArgument(type, depth));
            return;
        }
        const unsigned count = below(5);
        for (unsigned i = 0; i < count; ++i)
            step.arguments.push_back(anyArgument(type, depth));
    }

    Step call(std::size_t depth = 0) {
        Step step;
        step.kind = Step::Kind::Call;
        const ClassInfo* info = nullptr;
        const Function* function = nullptr;
        for (int tries = 0; tries < 8 && function == nullptr; ++tries) {
            info = _catalog.find(randomType());
            if (info != nullptr && !info->functions.empty()) {
                // Makers of objects a quarter of the time, so the pool fills.
                if (chance(25))
                    function = maker(*info);
                if (function == nullptr)
                    function = info->functions[below(info->functions.size())];
            }
        }
        if (function == nullptr)
            return frame();
        step.function = function->name;
        bool classTarget = false;
        if (!function->forms.empty()) {
            classTarget = function->forms[below(function->forms.size())][0] == "class";
        } else {
            const bool made = function->name.compare(0, 6, "create") == 0 || function->name == "new" ||
                              function->name == "getInstance";
            classTarget = made || chance(20);
        }
        step.target = classTarget ? className(info->type) : target(info->type);
        fill(step, *function, info->type, classTarget, depth);
        return step;
    }

    // A call on `target`, an object of about `type`, of a function that upsets what is
    // around it half of the time.
    Step callOn(const Argument& target, const std::string& type, std::size_t depth) {
        Step step;
        step.kind = Step::Kind::Call;
        step.target = target;
        const ClassInfo* info = _catalog.find(type);
        if (info == nullptr || info->functions.empty())
            info = _catalog.find("gx.Node");
        if (info == nullptr || info->functions.empty())
            return frame();
        const Function* function = nullptr;
        if (chance(60))
            function = _catalog.resolve(info->type, chance(50) ? pick(kRemovals) : pick(kUpsetting));
        if (function == nullptr)
            function = info->functions[below(info->functions.size())];
        step.function = function->name;
        fill(step, *function, info->type, false, depth);
        return step;
    }

    // One step of a callback's own, `depth` callbacks deep, given to a call on `type`: most of
    // the time on the objects around the caller (itself, its parent, what the engine passed,
    // the objects made just before), else on the Director's frame loop and scene stack.
    Step bodyStep(const std::string& type, std::size_t depth) {
        const unsigned roll = below(100);
        if (roll < 20) {
            Argument self;
            self.kind = Argument::Kind::Caller;
            return callOn(self, type, depth);
        }
        if (roll < 35) {
            Argument parent;
            parent.kind = chance(70) ? Argument::Kind::Caller : Argument::Kind::Passed;
            parent.up = 1 + (chance(25) ? 1 : 0);
            return callOn(parent, "gx.Node", depth);
        }
        if (roll < 43) {
            Argument passed;
            passed.kind = Argument::Kind::Passed;
            return callOn(passed, chance(50) ? "gx.Node" : randomType(), depth);
        }
        if (roll < 63) {
            // A sibling: one of the objects made last.
            Argument sibling;
            sibling.kind = Argument::Kind::Recent;
            sibling.index = 1 + below(3);
            if (chance(75))
                return callOn(sibling, "gx.Node", depth);
            Step step = call(depth);
            if (step.kind == Step::Kind::Call && step.target.kind != Argument::Kind::String)
                step.target = sibling;
            return step;
        }
        if (roll < 68)
            return callOn(chance(50) ? typed("gx.Node") : slot(), "gx.Node", depth);
        if (roll < 76) {
            Step step;
            step.kind = Step::Kind::Call;
            step.target.kind = Argument::Kind::Object;
            step.target.index = 0;
            step.function = pick(kDirectorCalls);
            const Function* function = _catalog.resolve("gx.Director", step.function);
            if (function != nullptr)
                fill(step, *function, "gx.Director", false, depth);
            if (step.function == "popToSceneStackLevel")
                step.arguments = {numberOf(1 + below(2))};
            return step;
        }
        if (roll < 80) {
            // The frame loop's other parts, stepped from inside it.
            Step step;
            step.kind = Step::Kind::Call;
            step.target = typed(chance(50) ? "gx.Scheduler" : "gx.ActionManager");
            step.function = "update";
            step.arguments = {numberOf(1.0 / 60)};
            return step;
        }
        Step step;
        if (roll < 86) {
            step = frame();
        } else if (roll < 89) {
            step.kind = Step::Kind::Gc;
        } else if (roll < 92) {
            step.kind = Step::Kind::Keep;
            step.target = chance(50) ? recent() : slot();
        } else if (roll < 95) {
            step = touchStep(roll);
        } else if (roll < 96) {
            step = textStep();
        } else {
            step = call(depth);
        }
        return step;
    }

    Step textStep() {
        static const char* const kTexts[] = {"abc", "", "\n", "x"};
        Step step;
        step.kind = Step::Kind::Text;
        step.text = pick(kTexts);
        return step;
    }

    Argument className(const std::string& type) {
        Argument a;
        a.kind = Argument::Kind::String;
        a.text = type;
        return a;
    }

    Argument target(const std::string& type) {
        const unsigned roll = below(100);
        if (roll < 70)
            return typed(type);
        if (roll < 85)
            return recent();
        return slot();
    }

    Step frame() {
        Step step;
        step.kind = Step::Kind::Frame;
        step.count = 1 + below(3);
        return step;
    }

    Step touchStep(unsigned roll) {
        Step step;
        step.kind = Step::Kind::Touch;
        static const char* const kPhases[] = {"began", "moved", "ended", "cancelled"};
        step.text = kPhases[roll % 7 < 6 ? (roll % 7) % 3 : 3];
        const auto& point = kTouchPoints[below(sizeof kTouchPoints / sizeof kTouchPoints[0])];
        step.x = point[0];
        step.y = point[1];
        return step;
    }

    Step any() {
        const unsigned roll = below(100);
        Step step;
        if (roll < 62)
            return call();
        if (roll < 75)
            return frame();
        if (roll < 80) {
            step.kind = Step::Kind::Drain;
        } else if (roll < 83) {
            step.kind = Step::Kind::Gc;
        } else if (roll < 91) {
            step = touchStep(roll);
        } else if (roll < 93) {
            step = textStep();
        } else if (roll < 95) {
            step.kind = Step::Kind::Key;
            step.count = below(170);
        } else if (roll < 97) {
            step.kind = Step::Kind::Wait;
        } else {
            step.kind = Step::Kind::Keep;
            step.target = chance(50) ? recent() : slot();
        }
        return step;
    }

    // One of the shapes, with callbacks and nodes of its own.
    // Two actions in a composite run on one node, then one of them run on a second node, then
    // one of the nodes or actions taken away while both run.
    std::string compositeShape() {
        static const char* const kInner[] = {
            "gx.MoveBy create $D {x=10 y=0}", "gx.RotateBy create $D 30",
            "gx.ScaleBy create $D 2",         "gx.FadeOut create $D",
            "gx.DelayTime create $D",         "gx.JumpBy create $D {x=5 y=5} 3 1"};
        static const char* const kComposite[] = {
            "gx.Sequence create {@-2 @-1}", "gx.Spawn create {@-2 @-1}",       "gx.Repeat create @-1 3",
            "gx.RepeatForever create @-1",  "gx.Speed create @-1 2",           "gx.EaseIn create @-1 2",
            "gx.ReverseTime create @-1",    "gx.TargetedAction create @-3 @-1"};
        static const char* const kDurations[] = {"0.01", "0.05", "1"};
        static const char* const kUpsets[] = {"call @-2 removeFromParent\ndrain\n",
                                              "call @-1 removeFromParent\ndrain\n",
                                              "call @-3 stop\n",
                                              "call @-2 stopAllActions\n",
                                              "call @-1 stopAllActions\n",
                                              "call @-2 cleanup\n",
                                              "call @-3 release\n",
                                              ""};
        std::string text;
        for (int i = 0; i < 2; ++i) {
            std::string inner = pick(kInner);
            inner.replace(inner.find("$D"), 2, pick(kDurations));
            text += "call " + inner + "\n";
        }
        text += std::string("call ") + pick(kComposite) +
                "\ncall gx.Node create\ncall @1 addChild @-1\n"
                "call @-1 runAction @-2\nframe\ncall gx.Node create\ncall @1 addChild @-1\n"
                "call @-1 runAction @-" +
                std::to_string(4 + below(2)) + "\nframe " + std::to_string(1 + below(3)) + "\n" +
                pick(kUpsets) + "gc\nframe 3\n";
        return text;
    }

    // A container of a kind, held by the tree alone, given an item whose handler runs inside
    // the add (enter) or a later removal (exit, cleanup) and may take the container away.
    std::string containerShape() {
        static const char* const kContainers[][3] = {
            {"gxui.Layout create", "addChild", "gx.Node create"},
            {"gxui.ListView create", "pushBackCustomItem", "gxui.Layout create"},
            {"gxui.PageView create", "addPage", "gxui.Layout create"},
            {"gx.ProtectedNode create", "addProtectedChild", "gx.Node create"},
            {"gx.ClippingNode create", "setStencil", "gx.Node create"},
            {"gx.Node create", "addChild", "gx.ParticleSystemQuad createWithTotalParticles 10"},
            {"gx.Node create", "addChild", "gx.Node create"}};
        static const char* const kAfter[] = {"",
                                             "call @-2 removeChild @-1\n",
                                             "call @-2 removeAllChildren\n",
                                             "call @-2 removeFromParent\n",
                                             "call @-2 removeItem 0\n",
                                             "call @-2 removePage @-1\n"};
        const auto& c = kContainers[below(sizeof kContainers / sizeof kContainers[0])];
        return std::string("call ") + c[0] + "\ncall $N addChild @-1\ndrain\nframe\ncall " + c[2] +
               "\ncall @-1 registerScriptHandler " + (chance(50) ? "$U" : "$B") + "\ncall @-2 " + c[1] +
               " @-1\n" + pick(kAfter) + "frame 2\n";
    }

    // A holder with three children, the middle one's handler called by a walk over them all.
    std::string walkShape() {
        static const char* const kWalks[] = {
            "call @-4 removeFromParent\n",
            "call @-4 removeAllChildren\n",
            "call @-4 removeAllChildrenWithCleanup true\n",
            "call @-4 cleanup\n",
            "call gx.Scene create\ncall @0 pushScene @-1\nframe\ncall @0 popScene\n",
            "call gx.Scene create\ncall @0 replaceScene @-1\n"};
        const bool protectedHolder = chance(30);
        const char* add = protectedHolder ? "addProtectedChild" : "addChild";
        std::string text = std::string("call ") + (protectedHolder ? "gx.ProtectedNode" : "gx.Node") +
                           " create\ncall $N addChild @-1\n";
        for (int i = 0; i < 3; ++i)
            text += std::string("call ") + (chance(20) ? "gx.ProtectedNode" : "gx.Node") + " create\n";
        for (int i = 3; i >= 1; --i)
            text += std::string("call @-4 ") + add + " @-" + std::to_string(i) + "\n";
        return text + "call @-2 registerScriptHandler " + (chance(50) ? "$U" : "$B") + "\ndrain\nframe\n" +
               pick(kWalks) + "frame 2\n";
    }

    // What a handler upsets: its caller's parent or grandparent, or an object made just before.
    Argument around() {
        Argument a;
        if (chance(60)) {
            a.kind = Argument::Kind::Caller;
            a.up = chance(75) ? 1 : 2;
        } else {
            a.kind = Argument::Kind::Recent;
            a.index = 1 + below(3);
        }
        return a;
    }

    // A callback whose first steps are one of `firsts` (steps of a callback's own, with "$B"s
    // and "$U"s of their own), then up to two steps of any kind.
    template <std::size_t N> std::string callbackWith(const char* const (&firsts)[N]) {
        std::string text = std::string("fn[") + pick(firsts);
        for (unsigned i = below(3); i > 0; --i)
            text += "; " + printStep(bodyStep("gx.Node", 1));
        return text + "]";
    }

    // A node of three to five children, some named "node", whose children are enumerated by a
    // callback that adds children or removes them, to the parent or to the child it gets.
    std::string enumerationShape() {
        static const char* const kPatterns[] = {"\".*\"", "\"node\"", "\"//.*\"", "\"//node\""};
        static const char* const kFirsts[] = {
            "call gx.Node create; call @self addChild @-1",
            "call gx.Node create; call @-1 setName \"node\"; call @self addChild @-1",
            "call gx.Node create; call @arg addChild @-1",
            "call @arg removeFromParent",
            "call @self removeChild @arg",
            "call @self removeAllChildren",
            "call @self^ removeAllChildren",
            "call @arg^ removeAllChildrenWithCleanup true",
            "call @self enumerateChildren \".*\" $B"};
        const unsigned children = 3 + below(3);
        std::string text;
        for (unsigned i = 0; i < children; ++i)
            text += std::string("call gx.Node create\n") + (chance(50) ? "call @-1 setName \"node\"\n" : "");
        text += "call gx.Node create\ncall $N addChild @-1\n";
        for (unsigned i = 0; i < children; ++i)
            text += "call @-1 addChild @-" + std::to_string(i + 2) + "\n";
        return text + "call @-1 enumerateChildren " + pick(kPatterns) + " " + callbackWith(kFirsts) +
               "\nframe\n";
    }

    // A sprite running an animation whose frames carry information, so each frame shown is
    // announced; the announcement's listener switches the animation, empties it or stops it.
    std::string animationShape() {
        static const char* const kFirsts[] = {
            "call @gx.Animate#0 setAnimation @gx.Animation#1",
            "call @gx.Animate#0 setAnimation @gx.Animation#0",
            "call @gx.Animation#0 setFrames {}",
            "call @gx.Animation#0 initWithSpriteFrames {} 0.1 1",
            "call @gx.Sprite#0 stopAllActions",
            "call @gx.Sprite#0 removeFromParent",
            "call gx.Animate create @gx.Animation#1; call @gx.Sprite#0 runAction @-1",
            "call @gx.Animate#0 stop"};
        static const char* const kDelays[] = {"0.001", "0.005", "0.02"};
        // A first frame without information, then two with: a frame's step shows the later
        // two at once, the first announced while the second waits.
        return std::string("call gx.SpriteFrame create \"cells.png\" {x=0 y=0 width=16 height=16}\n"
                           "call gx.AnimationFrame create @-1 1 {}\n"
                           "call gx.AnimationFrame create @-2 1 {step=1}\n"
                           "call gx.Animation create {@-2 @-1 @-1} ") +
               pick(kDelays) +
               "\ncall gx.Animation create {@-3} 0.05\nkeep @-1\n"
               "call gx.Animate create @-2\n"
               "call gx.Sprite create \"cells.png\"\n"
               "call $N addChild @-1\n"
               "call @-1 runAction @-2\n"
               "call gx.EventListenerCustom create \"GXAnimationFrameDisplayedNotification\" " +
               callbackWith(kFirsts) +
               "\ncall @0 getEventDispatcher\ncall @-1 addEventListenerWithFixedPriority @-2 1\nframe " +
               std::to_string(2 + below(3)) + "\n";
    }

    // Two focusable buttons in a box, the direction pad's navigation on, and a focus listener
    // that moves the focus or takes the widgets away; then the direction keys.
    std::string focusShape() {
        static const char* const kBoxes[] = {"gxui.HBox", "gxui.VBox", "gxui.Layout"};
        static const char* const kFirsts[] = {
            "call @arg^ removeAllChildren",
            "call @arg removeFromParent",
            "call @gxui.Button#1 removeFromParent",
            "call @gxui.Button#0 requestFocus; call @arg^ removeAllChildren",
            "call @gxui.Button#0 requestFocus; call @gxui.Button#1 removeFromParent",
            "call @gxui.Button#1 requestFocus; call @gxui.Button#0 removeFromParent",
            "call @gxui.Button#1 requestFocus",
            "call gxui.Widget enableDpadNavigation false",
            "call @arg^ removeFromParent"};
        static const char* const kKeys[] = {"159", "160", "161", "162"};
        std::string text = std::string("call ") + pick(kBoxes) +
                           " create\ncall @-1 setContentSize {width=960 height=640}\ncall $N addChild @-1\n";
        for (int i = 0; i < 2; ++i)
            text += "call gxui.Button create\ncall @-1 setFocusEnabled true\ncall @-" +
                    std::to_string(i + 2) + " addChild @-1\n";
        text += std::string(chance(50) ? "call @-2 setFocused true\n" : "call @-2 requestFocus\n") +
                "call gxui.Widget enableDpadNavigation true\ncall gx.EventListenerFocus create\n"
                "call @-1 registerScriptHandler " +
                callbackWith(kFirsts) +
                "\ncall @0 getEventDispatcher\ncall @-1 addEventListenerWithFixedPriority @-2 1\n";
        for (unsigned i = 1 + below(3); i > 0; --i)
            text += std::string("key ") + pick(kKeys) + "\n";
        return text + "frame\n";
    }

    // Two edit boxes with handlers, the first opened, then typing and the return key: the
    // handlers change the entry mode, remove a box, open the next box or type.
    std::string editBoxShape() {
        static const char* const kFirsts[] = {"call @arg setInputMode 0",
                                              "call @arg setInputMode 1",
                                              "call @arg removeFromParent",
                                              "call @arg^ removeAllChildren",
                                              "call @gxui.EditBox#1 touchDownAction @gxui.EditBox#1 2",
                                              "call @gxui.EditBox#0 touchDownAction @gxui.EditBox#0 2",
                                              "call @arg setText \"x\"",
                                              "call @arg setMaxLength 1",
                                              "call @arg setVisible false",
                                              "text \"\\n\"",
                                              "text \"y\""};
        static const char* const kTyped[] = {"text \"ab\"\n", "text \"\\n\"\n", "text \"c\"\n"};
        std::string text;
        for (int i = 0; i < 2; ++i)
            text += std::string("call gxui.EditBox create {width=200 height=40} \"cells.png\"\n") +
                    "call @-1 setPosition {x=480 y=" + (i == 0 ? "320" : "200") +
                    "}\ncall $N addChild @-1\ncall @-1 registerScriptEditBoxHandler " +
                    callbackWith(kFirsts) + "\n";
        text += std::string("frame\n") + (chance(50) ? "call @-2 touchDownAction @-2 2\n"
                                                     : "touch began 480 320\ntouch ended 480 320\n");
        for (unsigned i = 1 + below(4); i > 0; --i)
            text += pick(kTyped);
        return text + "frame\n";
    }

    // A widget with listeners of its own, cloned; both in the scene, one taken away, touched.
    std::string cloneShape() {
        static const char* const kWidgets[] = {"gxui.Button create",
                                               "gxui.CheckBox create \"cells.png\" \"page.png\"",
                                               "gxui.Slider create \"cells.png\" \"page.png\"",
                                               "gxui.EditBox create {width=960 height=640} \"cells.png\"",
                                               "gxui.ListView create",
                                               "gxui.Layout create"};
        static const char* const kAfter[] = {"", "call @-2 removeFromParent\n", "call @-1 removeFromParent\n",
                                             "call @-2 clone\ncall $N addChild @-1\n"};
        return std::string("call ") + pick(kWidgets) +
               "\ncall @-1 setTouchEnabled true\ncall @-1 ignoreContentAdaptWithSize false\n"
               "call @-1 setContentSize {width=960 height=640}\ncall @-1 setPosition {x=480 y=320}\n"
               "call @-1 addTouchEventListener $B\ncall @-1 addClickEventListener $B\n"
               "call @-1 registerScriptHandler $U\ncall @-1 clone\ncall $N addChild @-2\ncall $N addChild "
               "@-1\n" +
               pick(kAfter) + "frame\ntouch began 480 320\ntouch ended 480 320\nframe\n";
    }

    // Loads under way: textures, models and skins, some with callbacks.
    std::string loadsText() {
        static const char* const kLoads[] = {
            "call @0 getTextureCache\ncall @-1 addImageAsync \"cells.png\" $B\n",
            "call @0 getTextureCache\ncall @-1 addImageAsync \"page.png\" $B\n",
            "call gx.Sprite3D createAsync \"binary_05.c3b\" $B\n",
            "call gx.SkinPreloader getInstance\ncall @-1 add \"figure\" $B\n",
            "call gx.SkinPreloader getInstance\ncall @-1 preload {\"figure\"} $B\n"};
        std::string text;
        for (unsigned i = 1 + below(3); i > 0; --i)
            text += pick(kLoads);
        return text;
    }

    // A listener to the Director's reset that runs or pushes a scene, sends a request, starts
    // loads or restarts again; a socket whose close handler sends a request; loads under way;
    // then the soft restart or the Director's restart, and frames on the game that follows.
    std::string resetShape() {
        static const char* const kFirsts[] = {
            "call gx.Scene create; call @0 pushScene @-1",
            "call gx.Scene create; call @0 runWithScene @-1",
            "call gx.Scene create; call @0 replaceScene @-1",
            "call @0 popScene",
            "call gx.XMLHttpRequest new; call @-1 open \"GET\" \"http://peer/page\"; call @-1 send",
            "call @0 getTextureCache; call @-1 addImageAsync \"cells.png\" $B",
            "call gx.Sprite3D createAsync \"binary_05.c3b\" $B",
            "call gx.SkinPreloader getInstance; call @-1 add \"figure\" $B",
            "purge",
            "call @0 restart",
            "call @1 removeAllChildren"};
        std::string text = std::string("call gx.EventListenerCustom create \"director_reset\" ") +
                           callbackWith(kFirsts) +
                           "\ncall @0 getEventDispatcher\ncall @-1 addEventListenerWithFixedPriority @-2 1\n";
        if (chance(25))
            text += "call gx.WebSocket create \"ws://peer/echo\"\ncall @-1 registerScriptHandler fn[call "
                    "gx.XMLHttpRequest new; call @-1 open \"POST\" \"http://peer/page\"; call @-1 send] "
                    "2\nwait\n";
        if (chance(50))
            text += loadsText();
        return text + (chance(60) ? "purge\n" : "call @0 restart\n") + "frame " +
               std::to_string(1 + below(2)) + "\n" + (chance(30) ? "wait\n" : "");
    }

    // A node visited by a script into a render texture between frames, then taken away, the
    // scene emptied, the pool cleared or the game restarted before the next render.
    std::string visitShape() {
        static const char* const kThen[] = {"call @-1 removeFromParent\n",
                                            "call @1 removeAllChildren\n",
                                            "drain\n",
                                            "purge\n",
                                            "call @-2 removeFromParent\n",
                                            ""};
        std::string visit = "call @-2 begin\ncall @-1 visit\ncall @-2 endToLua\n";
        if (chance(40))
            visit =
                "call @0 getScheduler\ncall @-1 scheduleScriptFunc fn[call @gx.RenderTexture#0 begin; call "
                "@gx.Sprite#0 visit; call @gx.RenderTexture#0 endToLua; " +
                std::string(chance(50) ? "purge" : "call @gx.Sprite#0 removeFromParent") + "] 0 false\n";
        return std::string("call gx.RenderTexture create 64 64\ncall $N addChild @-1\ncall gx.Sprite create "
                           "\"cells.png\"\ncall $N addChild @-1\n") +
               visit + pick(kThen) + "frame 2\n";
    }

    std::vector<Step> shape() {
        const unsigned which = below(sizeof kShapes / sizeof kShapes[0] + 24);
        std::string text = which < 3    ? compositeShape()
                           : which < 5  ? containerShape()
                           : which < 7  ? walkShape()
                           : which < 10 ? enumerationShape()
                           : which < 12 ? animationShape()
                           : which < 14 ? focusShape()
                           : which < 17 ? editBoxShape()
                           : which < 18 ? cloneShape()
                           : which < 21 ? resetShape()
                           : which < 22 ? loadsText() + (chance(50) ? "purge\n" : "") + "frame\n"
                           : which < 24 ? visitShape()
                                        : pick(kShapes);
        for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at)) {
            std::string with;
            if (text[at + 1] == 'B')
                with = printArgument(callback("gx.Node", 0));
            else if (text[at + 1] == 'H')
                with = pick(kHolders);
            else if (text[at + 1] == 'U')
                with = printArgument(upsettingCallback(around()));
            else
                with = printArgument(node());
            text.replace(at, 2, with);
            at += with.size();
        }
        return parseScript(text.data(), text.size());
    }

    // A callback of the step, made anew or changed in one of its own steps.
    bool mutateCallback(Step& step) {
        std::vector<Argument*> callbacks;
        for (Argument& argument : step.arguments)
            collectCallbacks(argument, &callbacks);
        if (callbacks.empty())
            return false;
        Argument& callback = *callbacks[below(callbacks.size())];
        if (!callback.hasBody || callback.body.empty() || chance(20)) {
            callback = this->callback("gx.Node", 0);
            return true;
        }
        const std::size_t at = below(callback.body.size());
        const unsigned roll = below(100);
        if (roll < 40 && callback.body.size() < kMaxBodySteps)
            callback.body.insert(callback.body.begin() + static_cast<long>(below(callback.body.size() + 1)),
                                 bodyStep("gx.Node", 1));
        else if (roll < 60 && callback.body.size() > 1)
            callback.body.erase(callback.body.begin() + static_cast<long>(at));
        else if (roll < 80)
            callback.body[at] = bodyStep("gx.Node", 1);
        else if (callback.body[at].kind == Step::Kind::Call && !mutateCallback(callback.body[at]))
            callback.body[at].target = chance(50) ? recent() : slot();
        return true;
    }

    static void collectCallbacks(Argument& argument, std::vector<Argument*>* out) {
        if (argument.kind == Argument::Kind::Function)
            out->push_back(&argument);
        for (auto& item : argument.items)
            collectCallbacks(item.second, out);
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
        if (roll < 27) {
            if (steps.size() < kMaxSteps)
                steps.insert(steps.begin() + static_cast<long>(below(steps.size() + 1)), any());
        } else if (roll < 37) {
            std::vector<Step> block = shape();
            const std::size_t where = below(steps.size() + 1);
            if (steps.size() + block.size() <= kMaxSteps)
                steps.insert(steps.begin() + static_cast<long>(where), block.begin(), block.end());
        } else if (roll < 45) {
            steps.erase(steps.begin() + static_cast<long>(at));
        } else if (roll < 57 && step.kind == Step::Kind::Call && mutateCallback(step)) {
        } else if (roll < 70 && step.kind == Step::Kind::Call && !step.arguments.empty()) {
            Argument& argument = step.arguments[below(step.arguments.size())];
            argument = chance(50) ? anyArgument("gx.Node", 0)
                                  : (argument.kind == Argument::Kind::Number ? number() : slot());
        } else if (roll < 75 && step.kind == Step::Kind::Call) {
            if (step.target.kind != Argument::Kind::String)
                step.target = chance(50) ? (chance(50) ? slot() : recent()) : typed(randomType());
        } else if (roll < 81) {
            if (steps.size() < kMaxSteps)
                steps.insert(steps.begin() + static_cast<long>(at), step);
        } else if (roll < 88 && steps.size() > 1) {
            const std::size_t other = below(steps.size());
            std::swap(steps[at], steps[other]);
        } else if (step.kind == Step::Kind::Call && step.arguments.size() < kMaxArguments) {
            step.arguments.push_back(callback("gx.Node", 0));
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
    if (maker.chance(12))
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
