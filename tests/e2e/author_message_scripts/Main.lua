-- What a script author sees for the faults of a first day: files that are not there, values the
-- engine refuses, and results that were plainly wrong. Each row logs the error a call raises (or
-- "no error") and what it answers; the log lines the engine writes are checked beside them.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog((table.concat(parts, " "):gsub("\n", "\\n")))
end

-- The error's text without the position a formatted error puts in front.
local function errorText(f)
    local ok, message = pcall(f)
    return ok and "no error" or (tostring(message):gsub("^[^\n]-:%d+: ", "", 1))
end

local scene = gx.Scene:create()
gx.Director:getInstance():runWithScene(scene)

-- Files that are not there: each named once in the log, with what asked for it.
for _ = 1, 3 do
    gx.Sprite:create("missing/hero.png")
end
gxui.Button:create("missing/button.png")
gxui.ImageView:create("missing/view.png")
gx.ParticleSystemQuad:create("missing/fire.plist")
gx.Label:createWithTTF("text", "missing/font.ttf", 20)
gx.Label:createWithBMFont("missing/digits.fnt", "12")
gx.TMXTiledMap:create("missing/level.tmx")
gx.Sprite3D:create("missing/ship.c3b")
log("play2d", gxexp.AudioEngine:play2d("missing/jump.ogg"))
log("text", "[" .. gx.FileUtils:getInstance():getStringFromFile("missing/notes.txt") .. "]")
log("download", TamHttpClient:download("", gx.FileUtils:getInstance():getWritablePath(), "x", function() end, 0))

-- Values the settings store refuses, and a time scale that would stop time for good.
local settings = gx.UserDefault:getInstance()
log(errorText(function() settings:setStringForKey("name", "Ada\1") end))
log(errorText(function() settings:setStringForKey("name", "\255") end))
log("stored", "[" .. settings:getStringForKey("name", "none") .. "]")
local scheduler = gx.Director:getInstance():getScheduler()
log(errorText(function() scheduler:setTimeScale(1 / 0) end))
log(errorText(function() scheduler:setTimeScale(0 / 0) end))
log("time scale", scheduler:getTimeScale())

-- An empty text field's length is its text's, not its placeholder's.
local field = gxui.TextField:create("type your name", "Arial", 20)
log("empty field", field:getStringLength())

-- The node searches take both call forms.
local root = gx.Node:create()
for i, name in ipairs({"hero", "hero", "foe"}) do
    local child = gx.Node:create()
    child:setName(name)
    child:setTag(i)
    root:addChild(child)
end
log("findChild", gx.utils:findChild(root, "foe"):getTag(), gx.utils.findChild(root, "foe"):getTag())
log("findChildren", #gx.utils:findChildren(root, "hero"), #gx.utils.findChildren(root, "h.*"))
