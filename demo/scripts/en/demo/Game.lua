-- Switches between the title and the play scene.
local Util = require "demo.Util"
local Server = require "demo.Server"
local TitleScene = require "demo.TitleScene"
local PlayScene = require "demo.PlayScene"
local Options = require "demo.Options"
local Account = require "demo.Account"

local Game = {}

-- Scenes change through a transition of `seconds`; input waits until it is over.
local TRANSITION_SECONDS = 0.4

local function show(scene, transition)
    local director = gx.Director:getInstance()
    if director:getRunningScene() then
        director:replaceScene(transition and transition:create(TRANSITION_SECONDS, scene) or scene)
    else
        director:runWithScene(scene)
    end
end

function Game.showTitle()
    gx.Director:getInstance():setDisplayStats(false)
    show(TitleScene.create(Game), gx.TransitionSlideInL)
    Util.log("title shown")
end

function Game.showPlay()
    show(PlayScene.create(Game), gx.TransitionFade)
    Options.applyStats()
    Util.log("play shown")
end

function Game.quit()
    Util.log("quit")
    local director = gx.Director:getInstance()
    director["end"](director)
end

function Game.start()
    Server.start()
    Account.start()
    Game.showTitle()
end

return Game
