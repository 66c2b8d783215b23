-- The generated "gx" bindings seen from a script: a scene built from nodes, values read
-- back, objects arriving as their most derived type, and the exact texts of the binding
-- errors. Returns its steps in order; the runner ends a frame (drains the autorelease
-- pool) after each one, so an object only the pool held is gone in the next step.

local kept = {}

local function expectEqual(actual, expected, what)
    if actual ~= expected then
        error(string.format("%s: expected %s, got %s", what, tostring(expected), tostring(actual)), 2)
    end
end

-- Count texts are raised as formatted errors, which put the calling script's position
-- ("<chunk>:<line>: ") in front; the argument and invalid-object texts carry it at their end,
-- after what the call got, which is left out here: this file's path goes with the clone.
local function expectError(expected, what, f, positioned)
    local ok, message = pcall(f)
    if ok then
        error(string.format("%s: no error, expected %q", what, expected), 2)
    end
    if positioned and type(message) == "string" then
        message = message:gsub("^[^\n]-:%d+: ", "", 1)
    end
    if type(message) == "string" and message:sub(1, #expected) == expected and
        message:find("generated_bindings.lua:%d+%)$") then
        message = expected
    end
    if message ~= expected then
        error(string.format("%s: expected %q, got %q", what, expected, tostring(message)), 2)
    end
end

local function buildScene()
    local scene = gx.Scene:create()
    expectEqual(tolua.type(scene), "gx.Scene", "scene type")
    -- A scene starts with its default camera as a child.
    local own = scene:getChildrenCount()

    local a = gx.Node:create()
    a:setName("a")
    a:setLocalZOrder(5)
    a:setVisible(false)
    local b = gx.Node:create()
    b:setName("b")

    -- One operation, three forms chosen by the argument count.
    scene:addChild(a)
    scene:addChild(b, -1)
    a:addChild(gx.Node:create(), 2, "leaf")

    expectEqual(scene:getChildrenCount(), own + 2, "children of the scene")
    expectEqual(scene:getChildByName("a"):getLocalZOrder(), 5, "z order read back")
    expectEqual(a:isVisible(), false, "visibility read back")
    expectEqual(a:getChildByName("leaf"):getLocalZOrder(), 2, "leaf z order")
    expectEqual(scene:getChildByName("missing"), nil, "a missing child")

    -- Declared as a node, made as a scene: it arrives as a scene.
    expectEqual(tolua.type(a:getParent()), "gx.Scene", "parent type")
    expectEqual(tolua.type(a:getChildByName("leaf"):getParent()), "gx.Node", "leaf parent type")

    scene:sortAllChildren()
    local children = scene:getChildren()
    expectEqual(#children, own + 2, "children array")
    expectEqual(children[1]:getName(), "b", "first child after sorting")

    -- Default argument left out, then given.
    scene:removeChild(b)
    expectEqual(scene:getChildrenCount(), own + 1, "children after removeChild")
    a:removeFromParentAndCleanup(true)
    expectEqual(scene:getChildrenCount(), own, "children after removeFromParentAndCleanup")
    expectEqual(a:getParent(), nil, "parent after removal")

    -- A listener cloned through the base class's operation keeps its own type.
    local listener = gx.EventListenerKeyboard:create()
    expectEqual(tolua.type(listener:clone()), "gx.EventListenerKeyboard", "clone type")
    expectEqual(listener:isEnabled(), true, "listener enabled")
    listener:setEnabled(false)
    expectEqual(listener:isEnabled(), false, "listener disabled")

    scene:retain()
    kept.scene = scene
    kept.own = own
    kept.doomed = gx.Node:create() -- only the autorelease pool holds it

    -- `new` hands out what create does: an object the pool holds until something keeps it.
    local made = gx.Node:new()
    expectEqual(tolua.type(made), "gx.Node", "type of a new node")
    kept.holder = gx.Node:create()
    kept.holder:retain()
    kept.holder:addChild(made)
    made:setName("made")
    kept.loose = gx.Layer:new()
    kept.deadItem = gx.MenuItem:create()
    expectEqual(tolua.type(kept.loose), "gx.Layer", "type of a new layer")
    -- A reader that is not reference counted belongs to its script value; deleting it
    -- through the class cuts the value, so its collector does not delete it again.
    local reader = gx.Bundle3D:new()
    gx.Bundle3D:destroyBundle(reader)
    expectError("invalid 'cobj' in function 'lua_gx_Bundle3D_load'", "a destroyed reader",
                function() return reader:load("x.c3b") end)
    reader = nil
    -- One from createBundle is its value's as well: never destroyed, it goes with the value.
    local dropped = gx.Bundle3D:createBundle()
    expectEqual(dropped:load("absent.c3b"), false, "a created reader reads")
    dropped = nil
    collectgarbage()
    kept.reader = gx.Bundle3D:new()
end

local function bindingErrors()
    local scene = kept.scene

    expectError("invalid 'cobj' in function 'lua_gx_Node_getName'", "a dead object",
                function() return kept.doomed:getName() end)
    expectError("gx.Node:setName has wrong number of arguments: 0, was expecting 1 \n", "a wrong count",
                function() scene:setName() end, true)
    expectError("gx.Node:addChild has wrong number of arguments: 4, was expecting 1 \n", "no form takes four",
                function() scene:addChild(gx.Node:create(), 1, "x", true) end, true)
    expectError("invalid arguments in function 'lua_gx_Node_setLocalZOrder'", "a value of the wrong type",
                function() scene:setLocalZOrder("high") end, true)
    expectError("error in function 'lua_gx_Node_addChild'.\n     argument #2 is 'number'; 'gx.Node' expected.\n",
                "an object of the wrong type", function() scene:addChild(7) end, true)
    expectError("invalid 'cobj' in function 'lua_gx_Node_getName'", "an object of another class",
                function() return gx.Node.getName(gx.EventListenerKeyboard:create()) end)

    -- Nothing above changed the scene.
    expectEqual(scene:getName(), "", "scene name")
    expectEqual(scene:getLocalZOrder(), 0, "scene z order")
    expectEqual(scene:getChildrenCount(), kept.own, "scene children")
end

local function madeObjects()
    local scene = kept.scene
    expectEqual(kept.holder:getChildByName("made"):getName(), "made", "a new node its parent keeps")
    kept.holder:release()
    expectError("invalid 'cobj' in function 'lua_gx_Node_getName'", "a new layer nothing kept",
                function() return kept.loose:getName() end)
    -- Collected here, deleted once.
    kept.reader = nil
    collectgarbage("collect")

    -- A list of objects as an argument: every entry must be an object of the class.
    local items = {gx.MenuItem:create(), gx.MenuItem:create()}
    local toggle = gx.MenuItemToggle:create(gx.MenuItem:create())
    toggle:setSubItems(items)
    expectEqual(#toggle:getSubItems(), 2, "items of the toggle")
    expectError("invalid arguments in function 'lua_gx_MenuItemToggle_setSubItems'", "a list with a node",
                function() toggle:setSubItems({items[1], gx.Node:create()}) end, true)
    expectError("invalid arguments in function 'lua_gx_MenuItemToggle_setSubItems'", "a list with a dead item",
                function() toggle:setSubItems({kept.deadItem}) end, true)
    expectEqual(#toggle:getSubItems(), 2, "items after the refused lists")

    -- A static form beside the object's own: the object answers for its format.
    local texture = gx.Texture2D:new()
    expectEqual(texture:getBitsPerPixelForFormat(), gx.Texture2D:getBitsPerPixelForFormat(texture:getPixelFormat()),
                "bits of the texture's own format")
    expectError("invalid 'cobj' in function 'lua_gx_Texture2D_getBitsPerPixelForFormat'",
                "the object's form without an object", function() gx.Texture2D:getBitsPerPixelForFormat() end)
    scene:release()
end

return {
    {"build a scene", buildScene},
    {"binding errors", bindingErrors},
    {"made objects", madeObjects},
}
