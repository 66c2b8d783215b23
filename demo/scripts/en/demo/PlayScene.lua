-- The level: a tile map with walls, coins on the map's spawn points, and the hero, an SPX
-- animation who walks the path the A* grid finds to the tapped cell. A coin picked up
-- sparkles and counts on the server's shared counter; the last one rides in the hero's hand.
-- The back item or the back key returns to the title and the menu key makes the hero jump.
local Util = require "demo.Util"
local Server = require "demo.Server"
local StatusLine = require "demo.StatusLine"
local Options = require "demo.Options"

local PlayScene = {}

PlayScene.backPosition = {x = 90, y = 596}
PlayScene.tile = 32
PlayScene.heroStart = {column = 4, row = 15}
local MAP_ID = 1
local HERO_SCALE = 0.75
local PICK_DISTANCE = 30

-- Cells count columns from the left and rows from the top, as the map files do.
function PlayScene.cellCentre(column, row)
    return {x = (column + 0.5) * PlayScene.tile, y = Util.height - (row + 0.5) * PlayScene.tile}
end

local function cellAt(x, y)
    return math.floor(x / PlayScene.tile), math.floor((Util.height - y) / PlayScene.tile)
end

local function hero()
    local sprite = kel.SPX_DataCache:createSprite("hero.spx", false)
    sprite:setScale(HERO_SCALE)
    sprite:setPosition(PlayScene.cellCentre(PlayScene.heroStart.column, PlayScene.heroStart.row))
    sprite:selectAction("idle")
    return sprite
end

local function pathText(path)
    local cells = {}
    for _, point in ipairs(path) do
        cells[#cells + 1] = point:getCellX() .. "," .. point:getCellY()
    end
    return table.concat(cells, " ")
end

function PlayScene.create(game)
    local scene = gx.Scene:create()
    local layer = gx.Layer:create()
    scene:addChild(layer)
    local map = gxexp.TMXTiledMap:create("level.tmx")
    layer:addChild(map)
    Util.log("level", map:getProperty("title"))

    local coins = {}
    for _, spawn in ipairs(map:getObjectGroup("coins"):getObjects()) do
        local coin = gx.Sprite:create("coin.png")
        coin:setColor(Options.coinTint())
        coin:setPosition(spawn.x, spawn.y)
        -- Spins by squeezing its width.
        coin:runAction(gx.RepeatForever:create(gx.Sequence:create(
            gx.EaseSineInOut:create(gx.ScaleTo:create(0.5, 0.15, 1)),
            gx.EaseSineInOut:create(gx.ScaleTo:create(0.5, 1, 1)))))
        layer:addChild(coin, 2)
        coins[#coins + 1] = coin
    end
    local walker = hero()
    layer:addChild(walker, 3)
    local carried = nil

    local collected = 0
    local score = gx.Label:createWithBMFont(Util.bitmapFont, "Coins: 0")
    score:setPosition(Util.width / 2, 590)
    layer:addChild(score, 4)
    scene:addChild(StatusLine.create(), 5)

    -- The walk plays until the hero arrives; the action's end then turns it to "idle", so a
    -- step is never cut in the middle.
    local arrived = true
    local function settle(sprite)
        if arrived then
            sprite:selectAction("idle")
        end
    end
    walker:addFrameEventHandler(settle, "walk", -1)
    walker:addFrameEventHandler(settle, "walk_left", -1)

    local grid = nil
    MapAStar:getInstance():getAStarAsync(MAP_ID, "level.astar", function(loaded)
        grid = loaded
        Util.log("paths ready", grid ~= nil)
    end)

    local function walkTo(x, y)
        if not grid then
            return
        end
        local fromX, fromY = walker:getPosition()
        local startColumn, startRow = cellAt(fromX, fromY)
        local column, row = cellAt(x, y)
        local path = grid:findPath(startColumn, startRow, column, row)
        Util.log("path", startColumn .. "," .. startRow, "to", column .. "," .. row, "[" .. pathText(path) .. "]")
        if #path == 0 then
            return
        end
        local steps = {}
        local atX, atY = fromX, fromY
        for _, point in ipairs(path) do
            local target = PlayScene.cellCentre(point:getCellX(), point:getCellY())
            local seconds = math.sqrt((target.x - atX) ^ 2 + (target.y - atY) ^ 2) / Options.heroSpeed()
            local action = target.x < atX and "walk_left" or "walk"
            steps[#steps + 1] = gx.CallFunc:create(function()
                if walker:getActionName(-1) ~= action then
                    walker:selectAction(action)
                end
            end)
            steps[#steps + 1] = gx.MoveTo:create(math.max(seconds, 0.01), target)
            atX, atY = target.x, target.y
        end
        steps[#steps + 1] = gx.CallFunc:create(function()
            arrived = true
            Util.log("hero arrived", pathText({path[#path]}))
        end)
        arrived = false
        walker:stopActionByTag(1)
        local walk = gx.Sequence:create(unpack(steps))
        walk:setTag(1)
        walker:runAction(walk)
    end

    layer:registerScriptTouchHandler(function(event, x, y)
        if event == "began" then
            walkTo(x, y)
        end
        return true
    end)
    layer:setTouchEnabled(true)

    local function back()
        Util.log("menu back")
        game.showTitle()
    end
    -- The phone's keys: back returns to the title, menu makes the hero jump.
    layer:registerScriptKeypadHandler(function(key)
        if key == "backClicked" then
            back()
        elseif key == "menuClicked" then
            Util.log("hero jumps")
            walker:runAction(gx.JumpBy:create(0.6, {x = 0, y = 0}, 60, 1))
        end
    end)
    layer:setKeyboardEnabled(true)

    local backLabel = Util.label("< Back  返回", Util.cjkFont, 28, Util.rgba(255, 255, 255), true)
    local backItem = gx.MenuItemLabel:create(backLabel)
    backItem:setPosition(PlayScene.backPosition)
    backItem:registerScriptTapHandler(back)
    local menu = gx.Menu:create(backItem)
    menu:setPosition(0, 0)
    scene:addChild(menu, 6)

    local function pickUp(coin)
        collected = collected + 1
        score:setString("Coins: " .. collected)
        local x, y = coin:getPosition()
        coin:removeFromParent()
        local sparkle = gx.ParticleSystemQuad:create("sparkle.plist")
        sparkle:setPosition(x, y)
        sparkle:setAutoRemoveOnFinish(true)
        layer:addChild(sparkle, 4)
        -- The newest coin rides in the hero's hand.
        if not carried then
            carried = gx.Sprite:create("coin.png")
            carried:setScale(0.45)
            carried:setColor(Options.coinTint())
            layer:addChild(carried, 3)
        end
        Util.log("coin collected", collected)
        Options.addCoin()
        Server.collect(1)
    end

    layer:scheduleUpdateWithPriorityLua(function()
        local x, y = walker:getPosition()
        if carried then
            -- The key point is in the file's frame (y down, feet at the origin); the left walk
            -- mirrors the sprite, so the hand is mirrored too.
            local hand = walker:getActionKeyPoint("hand")
            local mirror = walker:getActionName(-1) == "walk_left" and -1 or 1
            carried:setPosition(x + mirror * hand.x * HERO_SCALE, y - hand.y * HERO_SCALE)
        end
        for i = #coins, 1, -1 do
            local cx, cy = coins[i]:getPosition()
            if (cx - x) ^ 2 + (cy - y) ^ 2 < PICK_DISTANCE ^ 2 then
                pickUp(table.remove(coins, i))
            end
        end
    end, 0)
    return scene
end

return PlayScene
