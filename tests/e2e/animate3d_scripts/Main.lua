-- Plays the model's "walk" on its skeleton with user data on four key frames, logs each
-- notification as it comes, asks for an animation the file lacks, and at one second
-- cross-fades into "run" played backwards.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local director = gx.Director:getInstance()
local scene = gx.Scene:create()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end

local model = gx.Sprite3D:create("model.c3t")
model:setPosition3D({x = 480, y = 320, z = 0})
model:setScale(60)
scene:addChild(model)

log("missing", gx.Animation3D:create("model.c3t", "jump"))
local walk = gx.Animation3D:create("model.c3t", "walk")
log("walk", walk:getDuration())

local listener = gx.EventListenerCustom:create("GXAnimate3DDisplayedNotification", function(event)
    local record = event:getAnimate3DDisplayedInfo()
    log("frame", record.frame, record.userInfo.name, record.target == model)
end)
director:getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)

local play = gx.Animate3D:create(walk)
for _, frame in ipairs({0, 15, 30, 45}) do
    play:setKeyFrameUserInfo(frame, {name = "walk-" .. frame})
end
model:runAction(play)

scene:runAction(gx.Sequence:create(gx.DelayTime:create(1), gx.CallFunc:create(function()
    local back = gx.Animate3D:create(gx.Animation3D:create("model.c3t", "run"))
    back:setSpeed(-1)
    back:setKeyFrameUserInfo(20, {name = "run-20"})
    back:setKeyFrameUserInfo(5, {name = "run-5"})
    model:runAction(back)
    log("cross-fade", gx.Animate3D:getTransitionTime())
end)))
