/*
 * Gives scripts the widget calls that take a script function, a margin table or rich text markup,
 * on top of the generated widget module. A listener binding checks the object at position 1 and
 * the argument count, turns the function at position 2 into a handler id and wraps that in a hold
 * shared with the native callback. When the widget fires, the callback looks up the running script
 * stack, pushes its values and calls the handler by id. Registration runs the generated module
 * first, because the functions here go into the class tables it makes.
 */
#include "scripting/LuaUiManualBindings.h"

#include <lua.hpp>
#include <tolua++.h>

#include <initializer_list>
#include <memory>

#include "scripting/LuaBinding.h"
#include "scripting/LuaCycleSetterBindings.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaEventListenerBindings.h"
#include "scripting/LuaStack.h"
#include "scripting/LuaVideoPlayerBindings.h"
#include "scripting/ScriptFunctionHold.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"
#include "scripting/generated/GxuiBindings.h"
#include "ui/CheckBox.h"
#include "ui/EditBox.h"
#include "ui/LayoutParameter.h"
#include "ui/RadioButton.h"
#include "ui/RadioButtonGroup.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/RichText.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/TabControl.h"
#include "ui/TextField.h"
#include "ui/Widget.h"

namespace gx {

namespace {

using ui::LayoutParameter;
using ui::Margin;
using ui::ScrollView;
using ui::TextField;
using ui::Widget;

// These names serve twice, for the type check of the object at position 1 and for finding the
// class table at registration, so they must match the names the generated module uses.
const char* const kWidgetType = "gxui.Widget";
const char* const kLayoutParameterType = "gxui.LayoutParameter";
const char* const kRichTextType = "gxui.RichText";
const char* const kTextFieldType = "gxui.TextField";
const char* const kCheckBoxType = "gxui.CheckBox";
const char* const kRadioButtonType = "gxui.RadioButton";
const char* const kRadioButtonGroupType = "gxui.RadioButtonGroup";
const char* const kSliderType = "gxui.Slider";
const char* const kTabControlType = "gxui.TabControl";
const char* const kScrollViewType = "gxui.ScrollView";
const char* const kListViewType = "gxui.ListView";
const char* const kPageViewType = "gxui.PageView";
const char* const kEditBoxType = "gxui.EditBox";

// The stack of the running script engine, or null when there is none.
LuaStack* widgetScriptStack() {
    // Asked before getInstance because a native callback can outlive the script engine. Callers
    // treat null as nothing to call and drop the event.
    if (!LuaEngine::hasInstance())
        return nullptr;
    LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
    return stack != nullptr && stack->getLuaState() != nullptr ? stack : nullptr;
}

// Calls the script function with the sender (as its most derived script type) and, when
// given, the event number; the stack is empty afterwards.
void callWidgetListener(int handler, Ref* sender, const int* event) {
    // The event comes as a pointer so that null can mean no event number, as for clicks; any
    // number, 0 included, is then a real event.
    LuaStack* stack = widgetScriptStack();
    if (handler == 0 || stack == nullptr)
        return;
    // Pushed in the order the script function receives them. The type given is a base class hint.
    stack->pushObject(sender, "gx.Ref");
    if (event != nullptr)
        stack->pushInt(*event);
    // The count must equal the values pushed, since the function is called with that many from the
    // top: 2 for a touch (sender, event), 1 for a click (sender).
    stack->executeFunctionByHandler(handler, event != nullptr ? 2 : 1);
    stack->clean();
}

// Calls the script function with the object (null as nil) pushed under the type hint,
// then the numbers; the stack is empty afterwards.
void callListenerWith(int handler, Ref* object, const char* typeHint, std::initializer_list<int> numbers) {
    // Looked up at each call and not kept by the callback, so an engine that has gone is noticed.
    // Handler 0 also means there is nothing to call.
    LuaStack* stack = widgetScriptStack();
    if (handler == 0 || stack == nullptr)
        return;
    // A null object still takes its place as nil; otherwise the numbers would move up one argument
    // in the script function.
    if (object != nullptr)
        stack->pushObject(object, typeHint);
    else
        stack->pushNil();
    for (int number : numbers)
        stack->pushInt(number);
    // The 1 is the object or its nil. A radio button group passing index 2 and event 0 gives 1 + 2
    // = 3 arguments.
    stack->executeFunctionByHandler(handler, 1 + static_cast<int>(numbers.size()));
    stack->clean();
}

// The object at position 1 as the class; a live object of another class raises the
// argument-type text.
template <class T> T* selfOfType(lua_State* L, const char* type, const char* bindingName) {
    // The type is tested first, and the object library's own check runs again only on failure, to
    // fill the record the error text is made from. Callers use the result without a null test, so
    // they depend on the error call not coming back here.
    if (!LuaBinding::isOfType(L, 1, type)) {
        tolua_Error error{};
        tolua_isusertype(L, 1, type, 0, &error);
        bindingArgumentError(L, bindingName, &error);
        return nullptr;
    }
    return detail::objectFromBox<T>(LuaBinding::toObject(L, 1));
}

// The text must hold two %d, first the count given and then the count expected. The object at
// position 1 is not counted: widget:addTouchEventListener() has a stack height of 1 and reports 0.
// luaL_error does not return; the int result only lets callers write it as a return statement.
int wrongCount(lua_State* L, const char* text, int expected) {
    return luaL_error(L, text, lua_gettop(L) - 1, expected);
}

// The pattern the other listener bindings repeat: check the object, check the count, reference the
// function, then hand the widget a callback. Nothing is referenced or changed on the widget until
// the count has passed, so a call with a wrong count leaves the earlier listener in place.
int addTouchEventListener(lua_State* L) {
    auto* widget = selfOfType<Widget>(L, kWidgetType, "lua_gx_Widget_addTouchEventListener");
    if (lua_gettop(L) - 1 != 1)
        return wrongCount(L,
                          "'addTouchEventListener' function of Widget has wrong number of arguments: %d, was "
                          "expecting %d\n",
                          1);
    // Shared, so every copy of the callback uses one hold, which lives until the last copy is
    // gone. The callback captures the hold and not the bare id for that reason.
    auto hold = std::make_shared<ScriptFunctionHold>(
        ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2)));
    // The enum goes to the script as its plain integer value, so renumbering TouchEventType
    // changes what scripts receive.
    widget->addTouchEventListener([hold](Ref* sender, Widget::TouchEventType type) {
        const int event = static_cast<int>(type);
        callWidgetListener(hold->handler(), sender, &event);
    });
    return 0;
}

// Same steps as addTouchEventListener, but the native click callback carries no event type, so the
// script function gets the sender alone.
int addClickEventListener(lua_State* L) {
    auto* widget = selfOfType<Widget>(L, kWidgetType, "lua_gx_Widget_addClickEventListener");
    if (lua_gettop(L) - 1 != 1)
        return wrongCount(L,
                          "'addClickEventListener' function of Widget has wrong number of arguments: %d, was "
                          "expecting %d\n",
                          1);
    auto hold = std::make_shared<ScriptFunctionHold>(
        ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2)));
    // The null event makes callWidgetListener push one argument.
    widget->addClickEventListener(
        [hold](Ref* sender) { callWidgetListener(hold->handler(), sender, nullptr); });
    return 0;
}

// Scripts know this as addEventListener, a name several widget classes share; each has its own
// function here because the sender and event types of the native callbacks differ.
int addTextFieldEventListener(lua_State* L) {
    auto* field = selfOfType<TextField>(L, kTextFieldType, "lua_gx_TextField_addEventListener");
    if (lua_gettop(L) - 1 != 1)
        return wrongCount(
            L,
            "'addEventListener' function of TextField has wrong number of arguments: %d, was expecting %d\n",
            1);
    const int handler = ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2));
    auto hold = std::make_shared<ScriptFunctionHold>(handler);
    // The local copy gives the event an address that stays valid for the whole call.
    field->addEventListener([hold](Ref* sender, TextField::EventType type) {
        const int event = static_cast<int>(type);
        callWidgetListener(hold->handler(), sender, &event);
    });
    return 0;
}

int addCheckBoxEventListener(lua_State* L) {
    auto* checkBox = selfOfType<ui::CheckBox>(L, kCheckBoxType, "lua_gx_CheckBox_addEventListener");
    if (lua_gettop(L) - 1 != 1)
        return wrongCount(
            L,
            "'addEventListener' function of CheckBox has wrong number of arguments: %d, was expecting %d\n",
            1);
    auto hold = std::make_shared<ScriptFunctionHold>(
        ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2)));
    // Passes (sender, event), the same two arguments callWidgetListener would give, through the
    // helper that takes a list of numbers.
    checkBox->addEventListener([hold](Ref* sender, ui::CheckBox::EventType type) {
        callListenerWith(hold->handler(), sender, "gx.Ref", {static_cast<int>(type)});
    });
    return 0;
}

int addRadioButtonEventListener(lua_State* L) {
    auto* button = selfOfType<ui::RadioButton>(L, kRadioButtonType, "lua_gx_RadioButton_addEventListener");
    if (lua_gettop(L) - 1 != 1)
        return wrongCount(L,
                          "'addEventListener' function of RadioButton has wrong number of arguments: %d, was "
                          "expecting %d\n",
                          1);
    auto hold = std::make_shared<ScriptFunctionHold>(
        ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2)));
    // The native callback already has the sender as a radio button, so it is pushed under that
    // type and not under the general gx.Ref hint.
    button->addEventListener([hold](ui::RadioButton* sender, ui::RadioButton::EventType type) {
        callListenerWith(hold->handler(), sender, kRadioButtonType, {static_cast<int>(type)});
    });
    return 0;
}

// Unlike the single button's listener, this one reports for the whole group: the script function
// gets the selected button, its index and the event.
int addRadioButtonGroupEventListener(lua_State* L) {
    auto* group = selfOfType<ui::RadioButtonGroup>(L, kRadioButtonGroupType,
                                                   "lua_gx_RadioButtonGroup_addEventListener");
    if (lua_gettop(L) - 1 != 1)
        return wrongCount(
            L,
            "'addEventListener' function of RadioButtonGroup has wrong number of arguments: %d, "
            "was expecting %d\n",
            1);
    auto hold = std::make_shared<ScriptFunctionHold>(
        ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2)));
    group->addEventListener(
        [hold](ui::RadioButton* selected, int index, ui::RadioButtonGroup::EventType type) {
            // The selected button may be null, which the script sees as nil, with the index and
            // event still second and third.
            callListenerWith(hold->handler(), selected, kRadioButtonType, {index, static_cast<int>(type)});
        });
    return 0;
}

// The script function gets what the native callback gets: the selected index (-1 for
// none) and the event.
int setTabChangedEventListener(lua_State* L) {
    auto* control =
        selfOfType<ui::TabControl>(L, kTabControlType, "lua_gx_TabControl_setTabChangedEventListener");
    if (lua_gettop(L) - 1 != 1)
        return wrongCount(
            L,
            "'setTabChangedEventListener' function of TabControl has wrong number of arguments: "
            "%d, was expecting %d\n",
            1);
    auto hold = std::make_shared<ScriptFunctionHold>(
        ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2)));
    // Pushes for itself because the shared helpers put an object first, and this callback has
    // none. The script function gets two integers, so the count below is 2.
    control->setTabChangedEventListener([hold](int index, int event) {
        LuaStack* stack = widgetScriptStack();
        if (hold->handler() == 0 || stack == nullptr)
            return;
        stack->pushInt(index);
        stack->pushInt(event);
        stack->executeFunctionByHandler(hold->handler(), 2);
        stack->clean();
    });
    return 0;
}

// Same steps as the check box listener: the script function gets the slider and the event number.
int addSliderEventListener(lua_State* L) {
    auto* slider = selfOfType<ui::Slider>(L, kSliderType, "lua_gx_Slider_addEventListener");
    if (lua_gettop(L) - 1 != 1)
        return wrongCount(
            L, "'addEventListener' function of Slider has wrong number of arguments: %d, was expecting %d\n",
            1);
    auto hold = std::make_shared<ScriptFunctionHold>(
        ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2)));
    slider->addEventListener([hold](Ref* sender, ui::Slider::EventType type) {
        callListenerWith(hold->handler(), sender, "gx.Ref", {static_cast<int>(type)});
    });
    return 0;
}

// For scroll views themselves. List views offer their scroll events under another script name,
// since addEventListener there means item selection.
int addScrollViewEventListener(lua_State* L) {
    auto* view = selfOfType<ScrollView>(L, kScrollViewType, "lua_gx_ScrollView_addEventListener");
    if (lua_gettop(L) - 1 != 1)
        return wrongCount(
            L,
            "'addEventListener' function of ScrollView has wrong number of arguments: %d, was expecting %d\n",
            1);
    auto hold = std::make_shared<ScriptFunctionHold>(
        ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2)));
    view->addEventListener([hold](Ref* sender, ScrollView::EventType type) {
        const int event = static_cast<int>(type);
        callWidgetListener(hold->handler(), sender, &event);
    });
    return 0;
}

int addPageViewEventListener(lua_State* L) {
    auto* view = selfOfType<ui::PageView>(L, kPageViewType, "lua_gx_PageView_addEventListener");
    if (lua_gettop(L) - 1 != 1)
        return wrongCount(
            L,
            "'addEventListener' function of PageView has wrong number of arguments: %d, was expecting %d\n",
            1);
    auto hold = std::make_shared<ScriptFunctionHold>(
        ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2)));
    // Takes the page view's own event type, whose numbers are separate from the
    // ScrollView::EventType values passed on above.
    view->addEventListener([hold](Ref* sender, ui::PageView::EventType type) {
        callListenerWith(hold->handler(), sender, "gx.Ref", {static_cast<int>(type)});
    });
    return 0;
}

int addListViewEventListener(lua_State* L) {
    auto* view = selfOfType<ui::ListView>(L, kListViewType, "lua_gx_ListView_addEventListener");
    if (lua_gettop(L) - 1 != 1)
        return wrongCount(
            L,
            "'addEventListener' function of ListView has wrong number of arguments: %d, was expecting %d\n",
            1);
    auto hold = std::make_shared<ScriptFunctionHold>(
        ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2)));
    // The ListView::EventType parameter is what marks this as the item selection listener; the
    // scroll listener below calls the same native method with ScrollView::EventType.
    view->addEventListener([hold](Ref* sender, ui::ListView::EventType type) {
        callListenerWith(hold->handler(), sender, "gx.Ref", {static_cast<int>(type)});
    });
    return 0;
}

// The scroll events of a list view, beside its item selection events.
int addListViewScrollEventListener(lua_State* L) {
    auto* view = selfOfType<ui::ListView>(L, kListViewType, "lua_gx_ListView_addScrollViewEventListener");
    if (lua_gettop(L) - 1 != 1)
        return wrongCount(
            L,
            "'addScrollViewEventListener' function of ListView has wrong number of arguments: %d, "
            "was expecting %d\n",
            1);
    auto hold = std::make_shared<ScriptFunctionHold>(
        ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2)));
    // The second parameter's type tells this call from the one in addListViewEventListener.
    // Changing it to the list view's type would register for item selection instead.
    view->addEventListener([hold](Ref* sender, ScrollView::EventType type) {
        callListenerWith(hold->handler(), sender, "gx.Ref", {static_cast<int>(type)});
    });
    return 0;
}

// A field of the margin table read with metatables honoured: absent or nil is 0, anything
// else goes through the runtime's number conversion.
float marginField(lua_State* L, const char* key) {
    // Position 2 is absolute, so the read still finds the margin whatever has been pushed above
    // it. An __index function may run here and can raise an error.
    lua_getfield(L, 2, key);
    // Number conversion takes numeric strings too: "12" gives 12, while a value that is no number,
    // such as true, gives 0.
    const float value = lua_isnil(L, -1) ? 0.0f : static_cast<float>(lua_tonumber(L, -1));
    // Drops the field again, so four reads in a row leave the stack at the height it had.
    lua_pop(L, 1);
    return value;
}

int setMargin(lua_State* L) {
    auto* parameter =
        selfOfType<LayoutParameter>(L, kLayoutParameterType, "lua_gx_LayoutParameter_setMargin");
    if (lua_gettop(L) - 1 != 1)
        return wrongCount(
            L,
            "'setMargin' function of LayoutParameter has wrong number of arguments: %d, was expecting %d\n",
            1);
    // Anything that can be indexed is read (a missing field is 0); the rest is refused.
    const int kind = lua_type(L, 2);
    // Strings pass because Lua lets them be indexed through the string library: a plain string has
    // no field "left" and so on, and gives a margin of zeros. Numbers, booleans, functions and nil
    // stop here with a text that names the argument.
    if (kind != LUA_TTABLE && kind != LUA_TSTRING && kind != LUA_TUSERDATA)
        return luaL_error(
            L,
            "gxui.LayoutParameter:setMargin: argument 1 ('margin') is %s; a table of left, top, "
            "right and bottom is needed",
            luaL_typename(L, 2));
    // Read before anything changes.
    const float left = marginField(L, "left");
    const float top = marginField(L, "top");
    const float right = marginField(L, "right");
    const float bottom = marginField(L, "bottom");
    // The constructor takes left, top, right, bottom in that order. A script table {left = 4,
    // right = 6} arrives as Margin(4, 0, 6, 0), so sides left out are reset to 0 and do not keep
    // their former value.
    parameter->setMargin(Margin(left, top, right, bottom));
    return 0;
}

int getMargin(lua_State* L) {
    auto* parameter =
        selfOfType<LayoutParameter>(L, kLayoutParameterType, "lua_gx_LayoutParameter_getMargin");
    if (lua_gettop(L) - 1 != 0)
        return wrongCount(
            L,
            "'getMargin' function of LayoutParameter has wrong number of arguments: %d, was expecting %d\n",
            0);
    // The script gets a fresh table with copies of the four numbers. Changing that table does not
    // move the widget; it has to be passed to setMargin, which reads the same four keys.
    const Margin& margin = parameter->getMargin();
    lua_newtable(L);
    const std::pair<const char*, float> fields[] = {
        {"left", margin.left}, {"top", margin.top}, {"right", margin.right}, {"bottom", margin.bottom}};
    for (const auto& field : fields) {
        lua_pushnumber(L, field.second);
        // Takes the number off the stack and stores it in the table beneath, which is on top again
        // for the next field and, after the loop, as the result.
        lua_setfield(L, -2, field.first);
    }
    return 1;
}

// The edit box keeps the id and sends its events to it itself.
int registerScriptEditBoxHandler(lua_State* L) {
    // Differs from the listener bindings above: there is no callback and no shared hold here.
    auto* box = selfOfType<ui::EditBox>(L, kEditBoxType, "tolua_gx_EditBox_registerScriptEditBoxHandler");
    if (lua_gettop(L) - 1 != 1)
        return luaL_error(L, "%s function of EditBox  has wrong number of arguments: %d, was expecting %d\n",
                          "gxui.EditBox:registerScriptEditBoxHandler", lua_gettop(L) - 1, 1);
    // The bare id is handed over, so from here on the edit box has charge of it.
    box->registerScriptEditBoxHandler(ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2)));
    return 0;
}

int unregisterScriptEditBoxHandler(lua_State* L) {
    auto* box = selfOfType<ui::EditBox>(L, kEditBoxType, "tolua_gx_EditBox_unregisterScriptEditBoxHandler");
    // Takes no argument, since the edit box has a single registration call and the function need
    // not be named again.
    if (lua_gettop(L) - 1 != 0)
        return luaL_error(L, "%s function of EditBox  has wrong number of arguments: %d, was expecting %d\n",
                          "gxui.EditBox:unregisterScriptEditBoxHandler", lua_gettop(L) - 1, 0);
    box->unregisterScriptEditBoxHandler();
    return 0;
}

int getEditBoxPadding(lua_State* L) {
    auto* box = selfOfType<ui::EditBox>(L, kEditBoxType, "lua_gx_ui_EditBox_getPadding");
    if (lua_gettop(L) - 1 != 0)
        return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d\n",
                          "gxui.EditBox:getPadding", lua_gettop(L) - 1, 0);
    // Same table shape as getMargin: left, top, right and bottom, copied out of the box.
    const Margin& padding = box->getPadding();
    lua_newtable(L);
    const std::pair<const char*, float> fields[] = {
        {"left", padding.left}, {"top", padding.top}, {"right", padding.right}, {"bottom", padding.bottom}};
    for (const auto& field : fields) {
        lua_pushnumber(L, field.second);
        lua_setfield(L, -2, field.first);
    }
    return 1;
}

// The markup arguments from position `first`: the markup, then an optional defaults table
// and an optional function that receives the urls of tapped links.
bool richTextMarkupArguments(lua_State* L, int first, const char* bindingName, std::string* xml,
                             ValueMap* defaults, ui::RichText::OpenUrlHandler* handler) {
    // Counts from `first` on, leaving out the class or object before it: with first = 2 and a
    // stack of 4 values there are 3 markup arguments.
    const int count = lua_gettop(L) - first + 1;
    // Lua counts numbers as strings here, so a number is accepted and becomes its text. Nil and
    // tables are refused.
    if (!lua_isstring(L, first)) {
        // Filled here: the type test lets nil through without filling the record.
        tolua_Error error{};
        error.index = first;
        error.array = 0;
        error.type = "string";
        bindingArgumentError(L, bindingName, &error);
        return false;
    }
    *xml = lua_tostring(L, first);
    // Nil stands for no defaults and leaves the map empty, which lets a script give a link
    // function without them: createWithXML(xml, nil, onLink). Any other value has to convert, or
    // the whole call stops.
    if (count >= 2 && !lua_isnil(L, first + 1) && !luaval_to_ccvaluemap(L, first + 1, defaults, bindingName))
        return false;
    // A third argument that is not a function is passed over without an error, and the native
    // handler stays empty.
    if (count >= 3 && lua_isfunction(L, first + 2)) {
        auto hold = std::make_shared<ScriptFunctionHold>(
            ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, first + 2)));
        *handler = [hold](const std::string& url) {
            // Looked up when a link is tapped, which can be long after the markup was read and
            // after the script engine has gone.
            LuaStack* stack = widgetScriptStack();
            if (hold->handler() == 0 || stack == nullptr)
                return;
            // The length is passed along, so the url reaches the script whole without a search for
            // its end.
            stack->pushString(url.c_str(), int(url.size()));
            stack->executeFunctionByHandler(hold->handler(), 1);
            stack->clean();
        };
    }
    return true;
}

// Called on the class and not on an object, so position 1 is not checked; it is only left out of
// the count, and the markup starts at position 2.
int richTextCreateWithXML(lua_State* L) {
    const int count = lua_gettop(L) - 1;
    // One to three arguments are accepted; the 1 in the error text is the smallest count.
    if (count < 1 || count > 3)
        return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d\n",
                          "gxui.RichText:createWithXML", count, 1);
    std::string xml;
    ValueMap defaults;
    ui::RichText::OpenUrlHandler handler;
    // On failure nothing has been created yet, and the script gets no result.
    if (!richTextMarkupArguments(L, 2, "lua_gxui_RichText_createWithXML", &xml, &defaults, &handler))
        return 0;
    object_to_luaval(L, kRichTextType, ui::RichText::createWithXML(xml, defaults, handler));
    return 1;
}

// Reads the same arguments as createWithXML, but fills a rich text the script already has, so
// position 1 is checked as an object.
int richTextInitWithXML(lua_State* L) {
    auto* richText = selfOfType<ui::RichText>(L, kRichTextType, "lua_gxui_RichText_initWithXML");
    const int count = lua_gettop(L) - 1;
    if (count < 1 || count > 3)
        return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d\n",
                          "gxui.RichText:initWithXML", count, 1);
    std::string xml;
    ValueMap defaults;
    ui::RichText::OpenUrlHandler handler;
    if (!richTextMarkupArguments(L, 2, "lua_gxui_RichText_initWithXML", &xml, &defaults, &handler))
        return 0;
    // The script gets the native success flag and has to test it; a failed init raises no error
    // here.
    lua_pushboolean(L, richText->initWithXML(xml, defaults, handler));
    return 1;
}

} // namespace

// The order matters: the generated classes first, then the functions added to them. A function
// added here under a name the class table already has takes its place.
int registerUiManualBindings(lua_State* L) {
    lua_getglobal(L, "_G");
    // Without a global table nothing is added, but the value is still popped below and the video
    // player step still runs.
    if (lua_istable(L, -1)) {
        // Makes the class tables that the registrations below look up by name.
        register_all_gxui(L);
        // Static, so each list is built once and lives on after this call, however often
        // registration runs.
        static const LuaFunction widgetFunctions[] = {
            LuaFunction("addTouchEventListener", addTouchEventListener)
                .object("self", "lua_gx_Widget_addTouchEventListener", true),
            LuaFunction("addClickEventListener", addClickEventListener)
                .object("self", "lua_gx_Widget_addClickEventListener", true),
        };
        LuaBinding::registerInClass(L, kWidgetType, widgetFunctions);
        static const LuaFunction checkBoxFunctions[] = {
            LuaFunction("addEventListener", addCheckBoxEventListener)
                .object("self", "lua_gx_CheckBox_addEventListener", true),
        };
        LuaBinding::registerInClass(L, kCheckBoxType, checkBoxFunctions);
        static const LuaFunction radioButtonFunctions[] = {
            LuaFunction("addEventListener", addRadioButtonEventListener)
                .object("self", "lua_gx_RadioButton_addEventListener", true),
        };
        LuaBinding::registerInClass(L, kRadioButtonType, radioButtonFunctions);
        static const LuaFunction radioButtonGroupFunctions[] = {
            LuaFunction("addEventListener", addRadioButtonGroupEventListener)
                .object("self", "lua_gx_RadioButtonGroup_addEventListener", true),
        };
        LuaBinding::registerInClass(L, kRadioButtonGroupType, radioButtonGroupFunctions);
        static const LuaFunction tabControlFunctions[] = {
            LuaFunction("setTabChangedEventListener", setTabChangedEventListener)
                .object("self", "lua_gx_TabControl_setTabChangedEventListener", true),
        };
        LuaBinding::registerInClass(L, kTabControlType, tabControlFunctions);
        static const LuaFunction sliderFunctions[] = {
            LuaFunction("addEventListener", addSliderEventListener)
                .object("self", "lua_gx_Slider_addEventListener", true),
        };
        LuaBinding::registerInClass(L, kSliderType, sliderFunctions);
        static const LuaFunction textFieldFunctions[] = {
            LuaFunction("addEventListener", addTextFieldEventListener)
                .object("self", "lua_gx_TextField_addEventListener", true),
        };
        LuaBinding::registerInClass(L, kTextFieldType, textFieldFunctions);
        static const LuaFunction pageViewFunctions[] = {
            LuaFunction("addEventListener", addPageViewEventListener)
                .object("self", "lua_gx_PageView_addEventListener", true),
        };
        LuaBinding::registerInClass(L, kPageViewType, pageViewFunctions);
        static const LuaFunction scrollViewFunctions[] = {
            LuaFunction("addEventListener", addScrollViewEventListener)
                .object("self", "lua_gx_ScrollView_addEventListener", true),
        };
        LuaBinding::registerInClass(L, kScrollViewType, scrollViewFunctions);
        // Two names for two kinds of event on one list view: item selection and scrolling.
        static const LuaFunction listViewFunctions[] = {
            LuaFunction("addEventListener", addListViewEventListener)
                .object("self", "lua_gx_ListView_addEventListener", true),
            LuaFunction("addScrollViewEventListener", addListViewScrollEventListener)
                .object("self", "lua_gx_ListView_addScrollViewEventListener", true),
        };
        LuaBinding::registerInClass(L, kListViewType, listViewFunctions);
        static const LuaFunction layoutParameterFunctions[] = {
            LuaFunction("setMargin", setMargin).object("self", "lua_gx_LayoutParameter_setMargin", true),
            LuaFunction("getMargin", getMargin).object("self", "lua_gx_LayoutParameter_getMargin", true),
        };
        LuaBinding::registerInClass(L, kLayoutParameterType, layoutParameterFunctions);
        // The markup's link handler is a script function.
        static const LuaFunction richTextFunctions[] = {
            LuaFunction("createWithXML", richTextCreateWithXML).onTable(),
            LuaFunction("initWithXML", richTextInitWithXML)
                .object("self", "lua_gxui_RichText_initWithXML", true),
        };
        // createWithXML is marked as called on the class table and initWithXML as called on an
        // object, in line with how each function treats position 1.
        LuaBinding::registerInClass(L, kRichTextType, richTextFunctions);
        LuaEventListenerBindings::registerFocusFunctions(L);
        static const LuaFunction editBoxFunctions[] = {
            LuaFunction("registerScriptEditBoxHandler", registerScriptEditBoxHandler)
                .object("self", "tolua_gx_EditBox_registerScriptEditBoxHandler", true),
            LuaFunction("unregisterScriptEditBoxHandler", unregisterScriptEditBoxHandler)
                .object("self", "tolua_gx_EditBox_unregisterScriptEditBoxHandler", true),
            LuaFunction("getPadding", getEditBoxPadding).object("cobj", "lua_gx_ui_EditBox_getPadding"),
        };
        LuaBinding::registerInClass(L, kEditBoxType, editBoxFunctions);
        LuaCycleSetterBindings::registerUiFunctions(L);
    }
    // Reading the global pushed one value in either case, nil included, so this pop stands outside
    // the branch to keep the stack level.
    lua_pop(L, 1);
    // The video player is a widget: its module follows the widgets'.
    registerVideoPlayerManualBindings(L);
    // No results for the script, in case this is called as a Lua function.
    return 0;
}

} // namespace gx
