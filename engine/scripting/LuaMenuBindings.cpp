/*
 * Lets scripts create menus, menu items and layer multiplexes, attach tap functions and align a
 * menu's items. A create function reads its arguments from stack index 2, since index 1 is the
 * class table, turns them into engine objects or names and pushes the new object under its script
 * class name. objectAt and nodeAt filter the arguments: a value of the wrong type becomes null,
 * which the list-building functions pass over. The tables near the end declare the self and
 * argument count checks for each function, and some bodies rely on those counts.
 */
#include "scripting/LuaMenuBindings.h"

#include <lua.hpp>

#include <string>

#include "2d/LayerMultiplex.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/MenuItemFont.h"
#include "2d/MenuItemImage.h"
#include "2d/MenuItemLabel.h"
#include "2d/MenuItemSprite.h"
#include "2d/MenuItemToggle.h"
#include "scripting/LuaBinding.h"
#include "scripting/ScriptHandlerMgr.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/ScriptRefMaps.h"
#include "scripting/ScriptValueConversions.h"

namespace gx {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

// Every count from 1 up.
constexpr std::uint32_t kOneOrMore = ~std::uint32_t{1};

// Tests for the common base class only; the exact type is left to the dynamic_cast in nodeAt.
bool isEngineObject(lua_State* L, int index) {
    return luaval_is_usertype(L, index, "gx.Ref", 0);
}

// Null for anything but a live engine object.
Ref* objectAt(lua_State* L, int index) {
    return isEngineObject(L, index) ? static_cast<Ref*>(LuaBinding::toObject(L, index)) : nullptr;
}

// Null when the value is no engine object or is an engine object of another class, so callers need
// a single test.
template <class T> T* nodeAt(lua_State* L, int index) {
    return dynamic_cast<T*>(objectAt(L, index));
}

// A value that is not a string reads as an empty name.
std::string nameAt(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TSTRING ? std::string(lua_tostring(L, index)) : std::string();
}

// The script function is first turned into an integer reference, which the handler manager stores
// for this item under MENU_CLICKED.
int registerScriptTapHandler(lua_State* L) {
    const int handler = ScriptRefMaps::referenceFunction(L, LuaBinding::checkHandler(L, 2));
    ScriptHandlerMgr::getInstance()->registerScriptHandler(objectAt(L, 1), handler,
                                                           HandlerType::MENU_CLICKED);
    return 0;
}

int unregisterScriptTapHandler(lua_State* L) {
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(LuaBinding::toObject(L, 1),
                                                             HandlerType::MENU_CLICKED);
    return 0;
}

int createMenuItemImage(lua_State* L) {
    MenuItemImage* item = nullptr;
    // The count excludes the class table. The mask 0b1101 in kMenuItemImageFunctions allows 0, 2
    // and 3, so default means three names; widening the mask needs a new case here.
    switch (lua_gettop(L) - 1) {
    case 0:
        item = MenuItemImage::create();
        break;
    case 2:
        item = MenuItemImage::create(nameAt(L, 2), nameAt(L, 3));
        break;
    default:
        item = MenuItemImage::create(nameAt(L, 2), nameAt(L, 3), nameAt(L, 4));
        break;
    }
    object_to_luaval(L, "gx.MenuItemImage", item);
    return 1;
}

int createMenuItemLabel(lua_State* L) {
    object_to_luaval(L, "gx.MenuItemLabel", MenuItemLabel::create(nodeAt<Node>(L, 2)));
    return 1;
}

int createMenuItemFont(lua_State* L) {
    object_to_luaval(L, "gx.MenuItemFont", MenuItemFont::create(nameAt(L, 2)));
    return 1;
}

int createMenuItemSprite(lua_State* L) {
    // With three arguments the top is 4 and the third node lies at index 4. With two there is no
    // disabled node and null is passed.
    Node* disabled = lua_gettop(L) - 1 == 3 ? nodeAt<Node>(L, 4) : nullptr;
    object_to_luaval(L, "gx.MenuItemSprite",
                     MenuItemSprite::create(nodeAt<Node>(L, 2), nodeAt<Node>(L, 3), disabled));
    return 1;
}

int createMenuItemToggle(lua_State* L) {
    MenuItemToggle* toggle = MenuItemToggle::create();
    if (!toggle)
        return 0;
    // Only menu items become sub items; anything else is passed over.
    for (int i = 2; i <= lua_gettop(L); ++i) {
        if (auto* item = nodeAt<MenuItem>(L, i))
            toggle->addSubItem(item);
    }
    // Done after the loop, so that index 0 refers to the first sub item added.
    toggle->setSelectedIndex(0);
    object_to_luaval(L, "gx.MenuItemToggle", toggle);
    return 1;
}

int createMenu(lua_State* L) {
    Menu* menu = nullptr;
    // The top is 0 when not even the class table was passed and 1 for a call without items; both
    // make an empty menu.
    if (lua_gettop(L) <= 1) {
        menu = Menu::create();
    } else {
        Vector<MenuItem*> items;
        for (int i = 2; i <= lua_gettop(L); ++i) {
            // Values that are not menu items are left out, and the others keep their order. If
            // none remains, the menu is created from an empty list.
            if (auto* item = nodeAt<MenuItem>(L, i))
                items.pushBack(item);
        }
        menu = Menu::createWithArray(items);
    }
    object_to_luaval(L, "gx.Menu", menu);
    return 1;
}

// The counts, with nil arguments skipped; the count text names the native binding.
int alignItems(lua_State* L, const char* name, const char* selfBinding, const char* binding,
               void (Menu::*align)(const ValueVector&)) {
    Menu* menu = luaval_to_self<Menu>(L, "gx.Menu", "self", selfBinding, true);
    const int count = lua_gettop(L) - 1;
    // luaL_error does not return. The test stands before the ValueVector is built, so no vector is
    // left behind when the error leaves this frame.
    if (count < 1)
        return luaL_error(L, "'%s' has wrong number of arguments in %s: %d, was expecting %d\n", name,
                          binding, count, 1);
    ValueVector counts;
    luavals_variadic_to_ccvaluevector(L, count, &counts);
    (menu->*align)(counts);
    return 0;
}

int alignItemsInRows(lua_State* L) {
    // The two binding names differ for rows and are the same for columns, which is why alignItems
    // takes them separately.
    return alignItems(L, "alignItemsInRows", "lua_gx_Menu_alignItemsInRows", "tolua_gx_Menu_alignItemsInRows",
                      &Menu::alignItemsInRows);
}

int alignItemsInColumns(lua_State* L) {
    return alignItems(L, "alignItemsInColumns", "tolua_gx_Menu_alignItemsInColumns",
                      "tolua_gx_Menu_alignItemsInColumns", &Menu::alignItemsInColumns);
}

// Collects the layers in argument order. Values that are not userdata, such as nil or numbers, are
// skipped, while userdata that is no engine object raises a script error.
int createLayerMultiplex(lua_State* L) {
    Vector<Layer*> layers;
    for (int i = 2; i <= lua_gettop(L); ++i) {
        if (!lua_isuserdata(L, i))
            continue;
        if (!isEngineObject(L, i))
            return luaL_error(L, "error in tolua_gx_LayerMultiplex_create \n");
        Ref* object = objectAt(L, i);
        // Only layers can be shown; other engine objects are passed over.
        if (auto* layer = dynamic_cast<Layer*>(object))
            layers.pushBack(layer);
    }
    object_to_luaval(L, "gx.LayerMultiplex", LayerMultiplex::createWithArray(layers));
    return 1;
}

const LuaFunction kMenuItemFunctions[] = {
    LuaFunction("registerScriptTapHandler", registerScriptTapHandler)
        .object("cobj", "tolua_gx_MenuItem_registerScriptTapHandler", true)
        .count(1, "gx.MenuItem:registerScriptTapHandler"),
    LuaFunction("unregisterScriptTapHandler", unregisterScriptTapHandler)
        .object("cobj", "tolua_gx_MenuItem_unregisterScriptTapHandler", true)
        .count(0, "gx.MenuItem:unregisterScriptTapHandler"),
};

// Bit n of the mask allows n arguments after the class table: 0b1101 has bits 0, 2 and 3 set, so a
// single name is refused.
const LuaFunction kMenuItemImageFunctions[] = {
    LuaFunction("create", createMenuItemImage).onTable().counts(0b1101, 0, "gx.MenuItemImage:create"),
};

const LuaFunction kMenuItemLabelFunctions[] = {
    LuaFunction("create", createMenuItemLabel).onTable().count(1, "gx.MenuItemLabel:create"),
};

const LuaFunction kMenuItemFontFunctions[] = {
    LuaFunction("create", createMenuItemFont).onTable().count(1, "gx.MenuItemFont:create"),
};

// Bits 2 and 3: the normal and selected nodes are required, the disabled one is optional.
const LuaFunction kMenuItemSpriteFunctions[] = {
    LuaFunction("create", createMenuItemSprite).onTable().counts(0b1100, 3, "gx.MenuItemSprite:create"),
};

const LuaFunction kMenuItemToggleFunctions[] = {
    LuaFunction("create", createMenuItemToggle).onTable().counts(kOneOrMore, 1, "gx.MenuItemToggle:create"),
};

// The align entries declare no count because alignItems checks it and raises its own error text.
const LuaFunction kMenuFunctions[] = {
    // Called without even the class table, the count reads -1.
    LuaFunction("create", createMenu).onTable().counts(~std::uint32_t{0}, 0, "create", LuaCountText::N6),
    LuaFunction("alignItemsInRows", alignItemsInRows).object("self", "lua_gx_Menu_alignItemsInRows", true),
    LuaFunction("alignItemsInColumns", alignItemsInColumns)
        .object("self", "tolua_gx_Menu_alignItemsInColumns", true),
};

const LuaFunction kLayerMultiplexFunctions[] = {
    LuaFunction("create", createLayerMultiplex).onTable().counts(kOneOrMore, 1, "gx.LayerMultiplex:create"),
};

} // namespace

// Each table goes into the class of the same script name, so those class tables have to exist
// before this runs.
void LuaMenuBindings::registerFunctions(lua_State* L) {
    LuaBinding::registerInClass(L, "gx.MenuItem", kMenuItemFunctions);
    LuaBinding::registerInClass(L, "gx.MenuItemImage", kMenuItemImageFunctions);
    LuaBinding::registerInClass(L, "gx.MenuItemLabel", kMenuItemLabelFunctions);
    LuaBinding::registerInClass(L, "gx.MenuItemFont", kMenuItemFontFunctions);
    LuaBinding::registerInClass(L, "gx.MenuItemSprite", kMenuItemSpriteFunctions);
    LuaBinding::registerInClass(L, "gx.MenuItemToggle", kMenuItemToggleFunctions);
    LuaBinding::registerInClass(L, "gx.Menu", kMenuFunctions);
    LuaBinding::registerInClass(L, "gx.LayerMultiplex", kLayerMultiplexFunctions);
}

} // namespace gx
