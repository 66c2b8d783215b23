-- The title: a starry gradient, a glowing galaxy behind the name in the bitmap font
-- springing in and floating, a gem turning beside it,
-- greetings in Latin and Chinese TrueType text, the menu and the options panel.
local Util = require "demo.Util"
local StatusLine = require "demo.StatusLine"
local OptionsPanel = require "demo.OptionsPanel"
local Account = require "demo.Account"

local TitleScene = {}

-- Where the menu items sit; the tests tap these.
TitleScene.playPosition = {x = 480, y = 250}
TitleScene.quitPosition = {x = 480, y = 170}
TitleScene.accountPosition = {x = 130, y = 250}
TitleScene.buyPosition = {x = 130, y = 170}

local function sky()
    local stars = gx.DrawNode:create()
    local random = Util.sequence(7)
    for _ = 1, 60 do
        local alpha = random(0.3, 0.9)
        stars:drawDot({x = random(0, Util.width), y = random(120, Util.height)}, random(1, 2.5),
            Util.rgbaF(255, 250, 220, alpha))
    end
    -- Hills along the bottom.
    stars:drawSolidCircle({x = 160, y = -260}, 380, 0, 48, 1, 1, Util.rgbaF(36, 26, 70))
    stars:drawSolidCircle({x = 820, y = -300}, 420, 0, 48, 1, 1, Util.rgbaF(44, 30, 82))
    return stars
end

local function title()
    local label = gx.Label:createWithBMFont(Util.bitmapFont, "Vostel Demo")
    label:setPosition(Util.width / 2, 500)
    label:setScale(0.1)
    -- Springs in, then floats up and down for ever. The float is made when it starts: an
    -- action no node runs is released at the end of the frame that made it.
    label:runAction(gx.Sequence:create(
        gx.EaseBackOut:create(gx.ScaleTo:create(0.8, 1.5)),
        gx.CallFunc:create(function()
            label:runAction(gx.RepeatForever:create(gx.Sequence:create(
                gx.EaseSineInOut:create(gx.MoveBy:create(1.2, {x = 0, y = 12})),
                gx.EaseSineInOut:create(gx.MoveBy:create(1.2, {x = 0, y = -12})))))
        end)))
    return label
end

-- A low-poly gem (gem.c3b) turning under a directional and an ambient light, seen by a
-- perspective camera of its own (flag 2); its depth puts it after the scene's 2D camera, so
-- the gem draws over the background.
local function gem(scene)
    local camera = gx.Camera:createPerspective(40, Util.width / Util.height, 1, 100)
    camera:setCameraFlag(2)
    camera:setDepth(1)
    camera:setPosition3D({x = 0, y = 0, z = 10})
    camera:lookAt({x = 0, y = 0, z = 0}, {x = 0, y = 1, z = 0})
    scene:addChild(camera)
    scene:addChild(gx.DirectionLight:create({x = -1, y = -1.5, z = -1}, {r = 255, g = 250, b = 240}))
    scene:addChild(gx.AmbientLight:create({r = 120, g = 120, b = 140}))

    local model = gx.Sprite3D:create("gem.c3b")
    model:setPosition3D({x = -3.9, y = 1.75, z = 0})
    model:setScale(0.55)
    scene:addChild(model)
    model:setCameraMask(2) -- after addChild, which gives the parent's mask
    local angle = 0
    model:scheduleUpdateWithPriorityLua(function(dt)
        angle = angle + dt * 60
        model:setRotation3D({x = 18, y = angle, z = 0})
    end, 0)
end

local function menuItem(text, position, onTap)
    local label = Util.label(text, Util.cjkFont, 34, Util.rgba(255, 236, 160), true)
    local item = gx.MenuItemLabel:create(label)
    item:setPosition(position)
    item:registerScriptTapHandler(onTap)
    return item
end

function TitleScene.create(game)
    local scene = gx.Scene:create()
    scene:addChild(gx.LayerGradient:create(Util.rgba(16, 20, 60), Util.rgba(96, 36, 120)))
    scene:addChild(sky())
    -- A galaxy glows behind the name.
    local glow = gx.ParticleGalaxy:createWithTotalParticles(160)
    glow:setPosition(Util.width / 2, 500)
    scene:addChild(glow)
    scene:addChild(title())
    gem(scene)

    local latin = Util.label("A small game in Lua on the gx engine", Util.latinFont, 26,
        Util.rgba(200, 230, 255), true)
    latin:setPosition(Util.width / 2, 400)
    scene:addChild(latin)
    local chinese = Util.label("欢迎来到演示游戏！", Util.cjkFont, 36, Util.rgba(255, 210, 120), true)
    chinese:setPosition(Util.width / 2, 345)
    chinese:setOpacity(0)
    chinese:runAction(gx.Sequence:create(gx.DelayTime:create(0.4), gx.EaseIn:create(gx.FadeIn:create(0.8), 2)))
    scene:addChild(chinese)

    local play = menuItem("Play  开始", TitleScene.playPosition, function()
        Util.log("menu play")
        game.showPlay()
    end)
    local quit = menuItem("Quit  退出", TitleScene.quitPosition, function()
        game.quit()
    end)
    local account = menuItem("Account  账号", TitleScene.accountPosition, function()
        Account.login()
    end)
    local buy = menuItem("Buy  购买", TitleScene.buyPosition, function()
        Account.buy()
    end)
    local menu = gx.Menu:create(play, quit, account, buy)
    menu:setPosition(0, 0)
    scene:addChild(menu)
    OptionsPanel.create(scene)

    scene:addChild(StatusLine.create())
    return scene
end

return TitleScene
