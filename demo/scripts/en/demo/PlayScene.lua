-- The play scene: the hero walks where the player touches and picks up coins, which count
-- on the server's shared counter. A porthole (a clipping node) shows coins drifting past,
-- a draw node paints the meadow, the back item or the back key returns to the title and
-- the menu key makes the hero jump.
local Util = require "demo.Util"
local Server = require "demo.Server"
local StatusLine = require "demo.StatusLine"
local Options = require "demo.Options"

local PlayScene = {}

PlayScene.backPosition = {x = 90, y = 596}
PlayScene.groundTop = 130
PlayScene.heroStart = {x = 140, y = 170}
PlayScene.coinPositions = {{x = 300, y = 170}, {x = 420, y = 170}, {x = 540, y = 170}, {x = 660, y = 170},
    {x = 820, y = 300}}
local PICK_DISTANCE = 40

local function meadow()
    local draw = gx.DrawNode:create()
    draw:drawSolidRect({x = 0, y = 0}, {x = Util.width, y = PlayScene.groundTop}, Util.rgbaF(70, 130, 50))
    draw:drawSegment({x = 0, y = PlayScene.groundTop}, {x = Util.width, y = PlayScene.groundTop}, 4,
        Util.rgbaF(120, 190, 80))
    local random = Util.sequence(11)
    for _ = 1, 40 do
        local x, y = random(0, Util.width), random(10, PlayScene.groundTop - 10)
        draw:drawDot({x = x, y = y}, random(2, 4), Util.rgbaF(255, random(160, 240), 80))
    end
    -- The sun with its rays.
    draw:drawSolidCircle({x = 300, y = 530}, 46, 0, 40, 1, 1, Util.rgbaF(255, 220, 90))
    for i = 0, 11 do
        local angle = i * math.pi / 6
        draw:drawSegment({x = 300 + 58 * math.cos(angle), y = 530 + 58 * math.sin(angle)},
            {x = 300 + 78 * math.cos(angle), y = 530 + 78 * math.sin(angle)}, 3, Util.rgbaF(255, 220, 90))
    end
    return draw
end

-- A round window into a gradient sky where coins drift by: what lies outside the stencil
-- circle is clipped away.
local function porthole()
    local radius = 80
    local stencil = gx.DrawNode:create()
    stencil:drawSolidCircle({x = 0, y = 0}, radius, 0, 48, 1, 1, Util.rgbaF(255, 255, 255))
    local clip = gx.ClippingNode:create(stencil)
    clip:setPosition(800, 500)
    local sky = gx.LayerGradient:create(Util.rgba(40, 90, 200), Util.rgba(150, 210, 255))
    sky:setContentSize({width = 2 * radius, height = 2 * radius})
    sky:setPosition(-radius, -radius)
    clip:addChild(sky)
    for i = 0, 2 do
        local coin = gx.Sprite:create("coin.png")
        coin:setPosition(-radius - 20 + i * 80, (i - 1) * 30)
        coin:runAction(gx.RepeatForever:create(gx.Sequence:create(
            gx.MoveBy:create(2.4, {x = 240, y = 0}), gx.MoveBy:create(0, {x = -240, y = 0}))))
        clip:addChild(coin)
    end
    local rim = gx.DrawNode:create()
    rim:drawCircle({x = 800, y = 500}, radius + 1, 0, 48, false, Util.rgbaF(60, 40, 20))
    rim:drawCircle({x = 800, y = 500}, radius + 3, 0, 48, false, Util.rgbaF(60, 40, 20))
    return clip, rim
end

-- The hero's sprite with its walking animation: from the animation file when animations
-- can be run, else by switching the sheet's frames on a timer.
local function hero()
    gx.SpriteFrameCache:getInstance():addSpriteFramesWithFile("hero.plist")
    local sprite = gx.Sprite:createWithSpriteFrameName("hero_0.png")
    sprite:setPosition(PlayScene.heroStart)
    local animation = nil
    if gx.AnimationCache and gx.Animate then
        local cache = gx.AnimationCache:getInstance()
        cache:addAnimationsWithFile("hero-walk.plist")
        animation = cache:getAnimation("walk")
    end
    if animation then
        sprite:runAction(gx.RepeatForever:create(gx.Animate:create(animation)))
        Util.log("hero animated by Animate")
    else
        local frame, elapsed = 0, 0
        sprite:scheduleUpdateWithPriorityLua(function(dt)
            elapsed = elapsed + dt
            if elapsed >= 0.12 then
                elapsed = elapsed - 0.12
                frame = (frame + 1) % 4
                sprite:setSpriteFrame("hero_" .. frame .. ".png")
            end
        end, 0)
        Util.log("hero animated by the scheduler")
    end
    return sprite
end

-- Where the hero has walked stays painted, when render textures exist.
local function footprints(layer)
    if not gx.RenderTexture then
        return nil
    end
    local canvas = gx.RenderTexture:create(Util.width, Util.height)
    canvas:setPosition(Util.width / 2, Util.height / 2)
    layer:addChild(canvas, 1)
    local brush = gx.DrawNode:create()
    brush:drawDot({x = 0, y = 0}, 6, Util.rgbaF(90, 60, 30, 0.5))
    -- A child of the canvas lives as long as it, and a canvas without auto draw shows
    -- only its sprite: the brush is drawn into it, never on screen.
    canvas:addChild(brush)
    return function(x, y)
        brush:setPosition(x, y - 22)
        canvas:begin()
        brush:visit()
        canvas["end"](canvas)
    end
end

function PlayScene.create(game)
    local scene = gx.Scene:create()
    local layer = gx.LayerColor:create(Util.rgba(120, 190, 235), Util.width, Util.height)
    scene:addChild(layer)
    layer:addChild(meadow())
    local clip, rim = porthole()
    layer:addChild(clip)
    layer:addChild(rim)
    local paint = footprints(layer)

    local coins = {}
    for i, position in ipairs(PlayScene.coinPositions) do
        local coin = gx.Sprite:create("coin.png")
        coin:setColor(Options.coinTint())
        coin:setPosition(position)
        -- Spins by squeezing its width.
        coin:runAction(gx.RepeatForever:create(gx.Sequence:create(
            gx.EaseSineInOut:create(gx.ScaleTo:create(0.5, 0.15, 1)),
            gx.EaseSineInOut:create(gx.ScaleTo:create(0.5, 1, 1)))))
        layer:addChild(coin, 2)
        coins[i] = coin
    end
    local walker = hero()
    layer:addChild(walker, 3)

    local collected = 0
    local score = gx.Label:createWithBMFont(Util.bitmapFont, "Coins: 0")
    score:setPosition(Util.width / 2, 590)
    layer:addChild(score, 4)
    scene:addChild(StatusLine.create(), 5)

    local function walkTo(x, y)
        y = math.max(PlayScene.heroStart.y, math.min(y, 420))
        local fromX, fromY = walker:getPosition()
        local distance = math.sqrt((x - fromX) ^ 2 + (y - fromY) ^ 2)
        walker:setFlippedX(x < fromX)
        walker:stopActionByTag(1)
        local seconds = math.max(distance / Options.heroSpeed(), 0.05)
        local move = gx.EaseSineInOut:create(gx.MoveTo:create(seconds, {x = x, y = y}))
        move:setTag(1)
        walker:runAction(move)
        Util.log("hero walks to", math.floor(x + 0.5), math.floor(y + 0.5))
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
            walker:runAction(gx.JumpBy:create(0.6, {x = 0, y = 0}, 90, 1))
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

    layer:scheduleUpdateWithPriorityLua(function()
        local x, y = walker:getPosition()
        if paint then
            paint(x, y)
        end
        for i, coin in pairs(coins) do
            local cx, cy = coin:getPosition()
            if (cx - x) ^ 2 + (cy - y) ^ 2 < PICK_DISTANCE ^ 2 then
                coins[i] = nil
                collected = collected + 1
                score:setString("Coins: " .. collected)
                coin:stopAllActions()
                coin:runAction(gx.Sequence:create(
                    gx.Spawn:create(gx.ScaleTo:create(0.25, 2), gx.FadeOut:create(0.25)), gx.RemoveSelf:create()))
                Util.log("coin collected", collected)
                Options.addCoin()
                Server.collect(1)
            end
        end
    end, 0)
    return scene
end

return PlayScene
