-- Run under xpcall so that a script error shows in the log the test compares.
local ok, err = xpcall(function()
-- One effect played twice through kel.FxEffect: a hang layer carrying two planes of one
-- material and a ring that shows for the first frames; frame, end and shake callbacks log.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog(table.concat(parts, " "))
end

local director = gx.Director:getInstance()
local scene = gx.Scene:create()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end

local effect = kel.FxEffect:create("EffectSystem/show.json")
effect:setPosition({x = 480, y = 300})
scene:addChild(effect)
log("frames", effect:getMaxKeyFrame(), "option", effect:getOption())
effect:setLoopCount(2)
effect:insertCallBack(-1, function() log("start") end)
effect:insertCallBack(6, function() log("frame 6") end)
effect:setEndCallBack(function() log("end") end)
-- The strength to one decimal, each time that changes (the clock of 1/60 s steps is not an
-- exact half frame, so the raw value moves by tiny amounts too).
local lastShake = "0.0"
effect:setShakeCallBack(function(strength)
    local shown = string.format("%.1f", strength)
    if shown ~= lastShake then log("shake", shown) end
    lastShake = shown
end)
effect:play()

-- An effect file that is not there: a node that plays nothing and reports its end once.
local missing = kel.FxEffect:create("EffectSystem/none.json")
scene:addChild(missing)
missing:setEndCallBack(function() log("missing ends", missing:getMaxKeyFrame()) end)
missing:play()
end, debug.traceback) if not ok then LuaLog(err) end
