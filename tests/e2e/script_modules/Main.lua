-- The modules a script finds in a run without any Lua path of the machine: the global
-- "cjson", LuaSocket's script modules, a script component, and a blend function set from
-- the script.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

log("cjson", type(cjson), require("cjson") == cjson)
local decoded = cjson.decode(cjson.encode({name = "vostel", list = {1, 2, 3}}))
log("round trip", decoded.name, #decoded.list, decoded.list[3])

local socket = require("socket")
local url = require("socket.url")
log("socket", type(socket.gettime), url.escape("a b"), type(require("ltn12").pump.all), type(require("mime").b64))

local scene = gx.Scene:create()
local white = gx.LayerColor:create({r = 200, g = 200, b = 200, a = 255}, 200, 200)
white:setPosition({x = 100, y = 100})
scene:addChild(white)
-- Additive: the red square adds to what lies below it.
local red = gx.LayerColor:create({r = 120, g = 0, b = 0, a = 255}, 200, 200)
red:setPosition({x = 200, y = 200})
red:setBlendFunc({src = 1, dst = 1})
local blend = red:getBlendFunc()
log("blend", blend.src, blend.dst)
scene:addChild(red)

local brain = gx.ComponentLua:create("brain.lua")
brain:setName("brain")
white:addComponent(brain)

local director = gx.Director:getInstance()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
