-- A video player at a fixed rectangle (480 x 200 at (240, 220)) over a blue frame, playing
-- the bundle's clip.mp4. The bundle's mode.txt says how: "fill" stretches it, "fit" keeps
-- its proportions, "full" covers the screen, "events" drives pause, stop and play by frame
-- number; every event is logged with the sender's script type.
local director = gx.Director:getInstance()
local files = gx.FileUtils:getInstance()
local mode = files:getStringFromFile("mode.txt")

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog(table.concat(parts, " "))
end

local scene = gx.Scene:create()
director:runWithScene(scene)
scene:addChild(gx.LayerColor:create({r = 40, g = 60, b = 110, a = 255}, 960, 640))

local player = gxexp.VideoPlayer:create()
player:setAnchorPoint({x = 0, y = 0})
player:setContentSize({width = 480, height = 200})
player:setPosition(240, 220)
player:setKeepAspectRatioEnabled(mode == "fit")
player:setFileName("clip.mp4")
scene:addChild(player)
player:setFullScreenEnabled(mode == "full")
player:addEventListener(function(sender, event)
    log("ignored", event)
end)
player:addEventListener(function(sender, event)
    log("event", tolua.type(sender), sender == player, event, tostring(player:isPlaying()))
end)
log("file", player:getFileName() ~= "", "full", tostring(player:isFullScreenEnabled()))
player:play()

local frame = 0
director:getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    if mode == "events" then
        if frame == 10 then
            player:pause()
        elseif frame == 12 then
            player:play()
        elseif frame == 14 then
            player:stop()
        elseif frame == 16 then
            player:play()
        end
    elseif frame == 3 then
        -- testsrc prints its running time: the frames after this show 1 second and on.
        player:seekTo(1.0)
    end
end, 0, false)
