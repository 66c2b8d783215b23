-- Fails in every place a script runs, with no "__G__TRACKBACK__" set: the main chunk, a node's
-- handler, a scheduled function, an action's callback and a required module that fails as it
-- loads. The engine writes each error with its traceback, and the run goes on to its end.
local director = gx.Director:getInstance()
local scene = gx.Scene:create()
director:runWithScene(scene)

local function fail(what)
    error(what .. " failed")
end

local function step(what)
    fail(what)
end

local node = gx.Node:create()
node:registerScriptHandler(function(event)
    if event == "enter" then
        step("the enter handler")
    end
end)
scene:addChild(node)

node:runAction(gx.Sequence:create(gx.DelayTime:create(0.05),
                                  gx.CallFunc:create(function() step("the action's callback") end)))

local scheduler = director:getScheduler()
local frames = 0
local entry
entry = scheduler:scheduleScriptFunc(function()
    frames = frames + 1
    if frames == 2 then
        step("the scheduled function")
    elseif frames == 3 then
        scheduler:unscheduleScriptEntry(entry)
        require "Broken"
    end
end, 0, false)

LuaLog("main chunk ran")
step("the main chunk")
