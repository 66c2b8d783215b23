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

-- The news page from the address in "DEMO_NEWS", fetched into the writable folder at every
-- start; nothing waits for it.
local function fetchNews()
    local url = os.getenv("DEMO_NEWS")
    if not url or url == "" then
        return
    end
    local folder = gx.FileUtils:getInstance():getWritablePath() .. "news/"
    TamHttpClient:download(url, folder, "news.txt", function(t)
        if t.status == 200 and t.dlstatus == 0 then
            Util.log("news downloaded")
        else
            Util.log("news failed", t.status, t.dlstatus)
        end
    end, nil, false)
end

-- The level's pictures, the gem's model and the gem's skin load in the background at every
-- start, before the title loads the gem itself: "Play" then finds the pictures cached. Nothing
-- waits for them.
local function warmCaches()
    local textures = gx.Director:getInstance():getTextureCache()
    for _, name in ipairs({"level-tiles.png", "coin.png", "hero.png"}) do
        textures:addImageAsync(name, function() end)
    end
    gx.Sprite3D:createAsync("gem.c3b", function() end)
    kel.SkinPreloader:getInstance():preload({"gem"}, function() end)
end

function Game.start()
    fetchNews()
    warmCaches()
    Server.start()
    Account.start()
    Game.showTitle()
end

return Game
