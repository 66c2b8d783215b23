-- Draws the choice widgets in one frame: check boxes off, on, disabled with and without
-- disabled images; a radio group with its second button selected; sliders at 0, 25 and
-- 100 with the progress cut and sliced; loading bars from the left and the right at 40 %.
-- Logs what the widgets report.
local director = gx.Director:getInstance()

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog(table.concat(parts, " "))
end

local scene = gx.Scene:create()
director:runWithScene(scene)

-- Check boxes: off, on, disabled off and on with disabled images, disabled on without them.
local boxes = {
    {selected = false, enabled = true, disabled = false},
    {selected = true, enabled = true, disabled = false},
    {selected = false, enabled = false, disabled = true},
    {selected = true, enabled = false, disabled = true},
    {selected = true, enabled = false, disabled = false},
}
for i, look in ipairs(boxes) do
    local box
    if look.disabled then
        box = gxui.CheckBox:create("box.png", "", "cross.png", "box_disabled.png", "cross_disabled.png")
    else
        box = gxui.CheckBox:create("box.png", "cross.png")
    end
    box:ignoreContentAdaptWithSize(false)
    box:setContentSize({width = 48, height = 48})
    box:setPosition(80 + (i - 1) * 80, 590)
    box:setSelected(look.selected)
    box:setEnabled(look.enabled)
    scene:addChild(box)
    log("box", i, box:getDescription(), box:isSelected(), box:isEnabled())
end

-- A radio group of three; the second is chosen without events.
local group = gxui.RadioButtonGroup:create()
scene:addChild(group)
for i = 1, 3 do
    local radio = gxui.RadioButton:create("ring.png", "dot.png")
    radio:setPosition(560 + (i - 1) * 70, 590)
    scene:addChild(radio)
    group:addRadioButton(radio)
end
group:setSelectedButtonWithoutEvent(1)
log("group", group:getDescription(), group:getNumberOfRadioButtons(), group:getSelectedButtonIndex())

-- Sliders: left column cut (scale nine off), right column sliced and stretched.
for row, percent in ipairs({0, 25, 100}) do
    for column = 1, 2 do
        local slider = gxui.Slider:create("bar.png", "ball.png")
        slider:loadProgressBarTexture("progress.png")
        if column == 2 then
            slider:setScale9Enabled(true)
            slider:setCapInsets({x = 6, y = 6, width = 188, height = 4})
            slider:setContentSize({width = 320, height = 24})
        end
        slider:setPosition(column == 1 and 230 or 680, 470 - (row - 1) * 70)
        slider:setPercent(percent)
        scene:addChild(slider)
        if column == 1 then
            log("slider", slider:getDescription(), slider:getPercent(), slider:getMaxPercent())
        end
    end
end

-- Loading bars at 40 %: from the left and from the right, cut and sliced.
for row, sliced in ipairs({false, true}) do
    for column, direction in ipairs({0, 1}) do
        local bar = gxui.LoadingBar:create("fill.png", 40)
        if sliced then
            bar:setScale9Enabled(true)
            bar:setCapInsets({x = 6, y = 6, width = 188, height = 8})
            bar:setContentSize({width = 320, height = 28})
        end
        bar:setDirection(direction)
        bar:setPosition(column == 1 and 230 or 680, 210 - (row - 1) * 80)
        scene:addChild(bar)
        log("bar", bar:getDescription(), bar:getPercent(), bar:getDirection())
    end
end
