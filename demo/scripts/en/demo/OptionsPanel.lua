-- The title's options panel, built from widgets: a check box for the statistics display, a
-- slider for the hero's speed, radio buttons for the coins' colour and a loading bar for
-- the coins picked up toward the goal. Every change is logged.
local Util = require "demo.Util"
local Options = require "demo.Options"

local OptionsPanel = {}

-- Where the panel and its parts sit (scene points); the tests tap these.
OptionsPanel.origin = {x = 730, y = 72}
OptionsPanel.size = {width = 210, height = 250}
OptionsPanel.statsPosition = {x = 760, y = 292}
OptionsPanel.speedPosition = {x = 835, y = 210}
OptionsPanel.colourPositions = {{x = 760, y = 152}, {x = 820, y = 152}, {x = 880, y = 152}}
OptionsPanel.goalPosition = {x = 835, y = 92}

local function caption(parent, text, x, y)
    local label = Util.label(text, Util.latinFont, 18, Util.rgba(235, 230, 255))
    label:setAnchorPoint({x = 0, y = 0.5})
    label:setPosition(x, y)
    parent:addChild(label)
    return label
end

local function statsBox(scene)
    local box = gxui.CheckBox:create("option_box.png", "option_tick.png")
    box:setPosition(OptionsPanel.statsPosition)
    box:setSelected(Options.showStats)
    box:addEventListener(function(_, event)
        Options.showStats = event == 0
        Options.applyStats()
        Util.log("option statistics", Options.showStats and "on" or "off")
    end)
    scene:addChild(box)
    caption(scene, "Statistics", OptionsPanel.statsPosition.x + 26, OptionsPanel.statsPosition.y)
end

local function speedSlider(scene)
    caption(scene, "Hero speed", OptionsPanel.origin.x + 16, OptionsPanel.speedPosition.y + 28)
    local slider = gxui.Slider:create("option_bar.png", "option_knob.png")
    slider:loadProgressBarTexture("option_progress.png")
    slider:setPosition(OptionsPanel.speedPosition)
    slider:setPercent(Options.speedPercent)
    slider:addEventListener(function(sender, event)
        Options.speedPercent = sender:getPercent()
        -- Only the lift is logged: a drag reports every step.
        if event == 2 then
            Util.log("option speed", math.floor(Options.heroSpeed() + 0.5))
        end
    end)
    scene:addChild(slider)
end

local function colourButtons(scene)
    caption(scene, "Coin colour", OptionsPanel.origin.x + 16, OptionsPanel.colourPositions[1].y + 30)
    local group = gxui.RadioButtonGroup:create()
    scene:addChild(group)
    for i, colour in ipairs(Options.coinColours) do
        local position = OptionsPanel.colourPositions[i]
        local radio = gxui.RadioButton:create("option_ring.png", "option_dot.png")
        radio:setPosition(position)
        scene:addChild(radio)
        group:addRadioButton(radio)
        local coin = gx.Sprite:create("coin.png")
        coin:setScale(0.55)
        coin:setColor(colour.tint)
        coin:setPosition(position.x + 26, position.y)
        scene:addChild(coin)
    end
    group:setSelectedButtonWithoutEvent(Options.coinColour - 1)
    group:addEventListener(function(_, index)
        Options.coinColour = index + 1
        Util.log("option coins", Options.coinColours[Options.coinColour].name)
    end)
end

local function goalBar(scene)
    caption(scene, "Coins " .. Options.coins .. " / " .. Options.coinGoal, OptionsPanel.origin.x + 16,
        OptionsPanel.goalPosition.y + 24)
    -- The empty track shows how far the goal is.
    local track = gxui.ImageView:create("option_bar.png")
    track:setScale9Enabled(true)
    track:setContentSize({width = 180, height = 16})
    track:setPosition(OptionsPanel.goalPosition)
    scene:addChild(track)
    local bar = gxui.LoadingBar:create("option_meter.png", Options.goalPercent())
    bar:setPosition(OptionsPanel.goalPosition)
    scene:addChild(bar)
end

function OptionsPanel.create(scene)
    local back = gx.LayerColor:create(Util.rgba(12, 8, 36, 150), OptionsPanel.size.width, OptionsPanel.size.height)
    back:setPosition(OptionsPanel.origin)
    scene:addChild(back)
    statsBox(scene)
    speedSlider(scene)
    colourButtons(scene)
    goalBar(scene)
    Options.applyStats()
end

return OptionsPanel
