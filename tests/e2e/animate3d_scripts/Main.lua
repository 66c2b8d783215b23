-- An arm of eight bones through a perspective camera: plays "sweep" with user data on four
-- key frames, cross-fades into "wave" at frame 40 and into "wave" played backwards at frame
-- 72, logging each notification as it comes and what the constructors answer.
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
local size = director:getWinSize()

local camera = gx.Camera:createPerspective(60, size.width / size.height, 1, 2000)
camera:setCameraFlag(2)
camera:setPosition3D({x = 0, y = 60, z = 650})
camera:lookAt({x = 0, y = 0, z = 0}, {x = 0, y = 1, z = 0})
scene:addChild(camera)

local arm = gx.Sprite3D:create("arm.c3t")
arm:setPosition3D({x = -170, y = -60, z = 0})
arm:setRotation3D({x = 0, y = -25, z = 0})
arm:setScale(45)
scene:addChild(arm)
arm:setCameraMask(2)

log("missing", gx.Animation3D:create("arm.c3t", "jump"))
local sweep = gx.Animation3D:create("arm.c3t", "sweep")
local wave = gx.Animation3D:create("arm.c3t", "wave")
log("durations", sweep:getDuration(), wave:getDuration())

local listener = gx.EventListenerCustom:create("GXAnimate3DDisplayedNotification", function(event)
    local record = event:getAnimate3DDisplayedInfo()
    log("frame", record.frame, record.userInfo.name, record.target == arm)
end)
director:getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)

local function play(animation, speed, frames, name)
    local action = gx.Animate3D:create(animation)
    action:setSpeed(speed)
    -- Interpolated poses: the configuration's default quality takes the nearest key.
    action:setQuality(2)
    for _, frame in ipairs(frames) do
        action:setKeyFrameUserInfo(frame, {name = name .. "-" .. frame})
    end
    arm:runAction(action)
end

-- Sweep frames 0 to 20 play before the switch; 22 comes while it fades out, which ends
-- before 30. The wave is switched away before its 25.
play(sweep, 1, {0, 10, 22, 30}, "sweep")
local frames = 0
scene:scheduleUpdateWithPriorityLua(function()
    frames = frames + 1
    if frames == 40 then
        play(wave, 1, {5, 15, 25}, "wave")
        log("cross-fade", gx.Animate3D:getTransitionTime())
    elseif frames == 72 then
        play(wave, -1, {25, 15, 5}, "back")
    end
end, 0)
