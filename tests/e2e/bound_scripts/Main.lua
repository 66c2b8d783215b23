-- Objects made with `new`, materials, a cube texture, the view's frame buffer, a map whose
-- layers are replaced, texture and widget answers, each through the generated functions.
-- Draws a sky box, a cube with a built-in colour material seen by a camera of its own,
-- and the replaced map layer.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local function errorText(f)
    local ok, message = pcall(f)
    return ok and "no error" or (tostring(message):gsub("^[^\n]-:%d+: ", "", 1))
end

local director = gx.Director:getInstance()
local scene = gx.Scene:create()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end
local size = director:getWinSize()

-- Constructors: the script gets an object of the class, owned as a create function's result.
local made = {
    gx.Camera:new(), gx.Bundle3D:new(), gx.Skybox:new(), gx.MotionStreak3D:new(), gx.Animation3D:new(),
    gx.Animate3D:new(), TamHttpClient:new(), TamHttpServer:new(), gx.Texture2D:new(),
}
local types = {}
for i, object in ipairs(made) do
    types[i] = tolua.type(object)
end
log("new", table.concat(types, " "))
log("named constructors", tolua.type(gx.Texture2D:Texture2D()), tolua.type(gx.TextureCube:TextureCube()))
log("empty animation", made[5]:getDuration())
log("bundle", made[2]:load("absent.c3b"))
log("new count", errorText(function() gx.Node:new(1) end))

-- Textures: the texture's own format, and text drawn from a font definition.
local text = made[9]
log("text", text:initWithString("Hi", {fontName = "", fontSize = 24}), text:getPixelsWide() > 0,
    text:getBitsPerPixelForFormat(), gx.Texture2D:getBitsPerPixelForFormat(text:getPixelFormat()),
    gx.Texture2D:getBitsPerPixelForFormat(7))

-- A camera made with `new` draws the sky and the model into the view's frame buffer,
-- before the default camera draws the map and the widgets over them.
local view = director:getOpenGLView()
local frameBuffer = gx.FrameBuffer:getOrCreateDefaultFBO(view)
log("frame buffer", tolua.type(frameBuffer), frameBuffer:isDefaultFBO())
local camera = made[1]
camera:initPerspective(60, size.width / size.height, 1, 1000)
camera:setCameraFlag(2)
camera:setDepth(-1)
camera:setPosition3D({x = 0, y = 0, z = 300})
camera:lookAt({x = 0, y = 0, z = 0}, {x = 0, y = 1, z = 0})
camera:setFrameBufferObject(frameBuffer)
scene:addChild(camera)

-- The sky: one cube texture for that camera's brush and for a sky box made with `new`.
local cube = gx.TextureCube:create("px.png", "nx.png", "py.png", "ny.png", "pz.png", "nz.png")
log("cube texture", tolua.type(cube))
local brush = gx.CameraBackgroundSkyBoxBrush:create()
brush:setTexture(cube)
camera:setBackgroundBrush(brush)
local sky = made[3]
sky:init()
sky:setTexture(cube)
log("sky texture", rawequal(sky:getTexture(), cube))
scene:addChild(sky)

-- The model drawn with a built-in colour material given from the script.
local model = gx.Sprite3D:create("cube.c3b")
local material = gx.Sprite3DMaterial:createBuiltInMaterial(1, false)
model:setMaterial(material)
log("material", tolua.type(material), rawequal(model:getMaterial(0), material), material:getMaterialType())
local mesh = model:getMeshByIndex(0)
mesh:setMaterial(material:clone())
log("mesh material", tolua.type(mesh:getMaterial()), rawequal(mesh:getMaterial(), material))
model:setColor({r = 255, g = 60, b = 20})
model:setScale(60)
model:setRotation3D({x = 30, y = 45, z = 0})
scene:addChild(model)
-- After addChild, which gives a child its parent's mask.
sky:setCameraMask(2)
model:setCameraMask(2)

-- A map whose layers are replaced: two of the three, in another order; the second is built.
local info = gx.TMXMapInfo:create("ortho.tmx")
local layers = info:getLayers()
log("map layers", #layers, #info:getObjectGroups())
info:setLayers({layers[2], layers[1]})
info:setTilesets(info:getTilesets())
info:setObjectGroups({})
log("not a layer", errorText(function() info:setLayers({info}) end))
local layer = gx.TMXLayer:create(info:getTilesets()[1], info:getLayers()[2], info)
layer:setupTiles()
log("replaced", #info:getLayers(), layer:getLayerName(), #info:getObjectGroups())
layer:setPosition({x = 20, y = 20})
scene:addChild(layer)
local map = gx.TMXTiledMap:create("ortho.tmx")
map:setObjectGroups({})
log("map groups", #map:getObjectGroups())

-- Widgets: where their images came from, a hit point, the text field's renderer.
local button = gxui.Button:create("px.png", "nx.png", "", 0)
local normal, pressed = button:getNormalFile(), button:getPressedFile()
log("button files", normal.type, normal.file, normal.plist == "", pressed.file, button:getDisabledFile().file)
local image = gxui.ImageView:create("px.png")
log("image file", image:getRenderFile().file)
local slider = gxui.Slider:create("px.png", "nx.png", 0)
log("slider file", slider:getBackFile().file, slider:getBallNormalFile().file)
local check = gxui.CheckBox:create("px.png", "nx.png", 0)
log("check file", check:getBackNormalFile().file)
local bar = gxui.LoadingBar:create("py.png")
log("bar file", bar:getRenderFile().file)
image:setPosition({x = size.width - 40, y = 40})
image:setScale(4)
scene:addChild(image)
local hit = {x = -1, y = -1, z = -1}
local inside = image:hitTest({x = size.width - 40, y = 40}, scene:getDefaultCamera(), hit)
log("hit", inside, string.format("%.1f,%.1f", hit.x, hit.y), image:hitTest({x = 0, y = 0}, scene:getDefaultCamera(), nil))
local field = gxui.TextField:create("name", "", 20)
log("text field renderer", tolua.type(field:getRenderer()), field:getRenderer():getPlaceHolder())

-- Game records: an SPX data set handed to a sprite, a cached model record; each reads as
-- dead once its cache deletes it (a dead value casts to nil).
local function dead(value)
    return tolua.cast(value, tolua.type(value)) == nil
end
local spx = kel.SPX_DataCache
log("spx absent", spx:findData("hero.spx"))
local data = spx:getData("hero.spx")
log("spx data", tolua.type(data), rawequal(spx:findData("hero.spx"), data), data:getActionIndex("walk"))
local player = spx:createSprite()
player:setAnimationData(data)
log("spx shown", rawequal(player:getAnimationData(), data))
spx:purgeIdleData()
log("spx in use", dead(data))
player:setAnimationData(spx:getEmptyData())
spx:purgeIdleData()
log("spx purged", dead(data), spx:findData("hero.spx"))
local models = kel.ModelSpriteCache:getInstance()
log("model absent", models:getSpriteData("figure"), models:loadSpriteData("figure"))
local record = models:getSpriteData("figure")
log("model record", tolua.type(record), dead(record), rawequal(models:getSpriteData("figure"), record))
models:removeSprite3DData("figure")
log("model removed", dead(record), models:getSpriteData("figure"))

-- Made with `new` and kept by nothing: gone after the frame, read as a dead object.
local loose = gx.Node:new()
local kept = gx.Node:new()
scene:addChild(kept)
local frames = 0
scene:scheduleUpdateWithPriorityLua(function()
    frames = frames + 1
    if frames == 2 then
        log("loose", errorText(function() loose:getName() end))
        log("kept", kept:getParent() == scene)
    end
end, 0)
