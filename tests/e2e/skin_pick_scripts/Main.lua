-- Drives the model cache, the shadow layer and picking from a script and logs what it sees.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog(table.concat(parts, " "))
end

local cache = kel.ModelSpriteCache:getInstance()
log("load missing", cache:loadSpriteData("models/nowhere"))
cache:retainSpriteData("models/nowhere")
cache:releaseSpriteData("models/nowhere")
cache:removeUnusedSprite3DData({"models/nowhere"})
cache:removeSprite3DData("models/nowhere")
cache:removeAllSprite3DData()

local layer = kel.SkinShadowLayer:create()
log("layer", layer ~= nil)

local near = kel.PickableModelSprite:create()
local far = kel.PickableModelSprite:create()
near:setPosition3D({x = 100, y = 100, z = 50})
far:setPosition3D({x = 100, y = 100, z = 0})
layer:addChild(near)
layer:addChild(far)
local director = gx.Director:getInstance()
local scene = gx.Scene:create()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
scene:addChild(layer)
for _, sprite in ipairs({near, far}) do
    sprite:setPickBox({x = -20, y = -20, z = -20}, {x = 20, y = 20, z = 20})
    sprite:setTouchEnabled(true)
end
far:setTouchKey(7)
near:setCastShadow(false)
far:setCastShadow(true)
far:setShadowPlaneNode(layer)
far:setShadowPlaneNode(nil)
log("shadow", near:isCastShadow(), far:isCastShadow())
-- Until a visit places it, the volume sits at the origin.
log("hit", near:hitTest({x = 110, y = 90}), "before the first visit")

local dispatcher = kel.ModelTouchDispatcher:getInstance()
-- Picks read the volumes as the last visit placed them.
scene:runAction(gx.Sequence:create(gx.DelayTime:create(0.1), gx.CallFunc:create(function()
    log("pick", dispatcher:pickTarget({x = 110, y = 90}) == near, dispatcher:pickTarget({x = 110, y = 90}, 7) == far,
        dispatcher:pickTarget({x = 110, y = 90}, 3) == nil, dispatcher:pickTarget({x = 300, y = 300}) == nil)
    log("hit", near:hitTest({x = 110, y = 90}), near:hitTest({x = 300, y = 300}))
end)))
