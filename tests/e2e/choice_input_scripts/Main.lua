-- A check box, a radio group of two and a slider, driven by taps and a drag from the command
-- line: logs every listener's arguments in order (the group's three: button, index, event).
local director = gx.Director:getInstance()

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        local value = (select(i, ...))
        parts[#parts + 1] = type(value) == "userdata" and tolua.type(value) or tostring(value)
    end
    LuaLog(table.concat(parts, " "))
end

local scene = gx.Scene:create()
director:runWithScene(scene)

local box = gxui.CheckBox:create("box.png", "cross.png")
box:setPosition(200, 500)
box:addEventListener(function(sender, event) log("box", sender, event, sender:isSelected()) end)
scene:addChild(box)

local group = gxui.RadioButtonGroup:create()
scene:addChild(group)
for i = 1, 2 do
    local radio = gxui.RadioButton:create("ring.png", "dot.png")
    radio:setName("radio" .. i)
    radio:setPosition(400 + (i - 1) * 100, 500)
    radio:addEventListener(function(sender, event) log("radio", sender, sender:getName(), event) end)
    scene:addChild(radio)
    group:addRadioButton(radio)
end
group:addEventListener(function(button, index, event) log("group", button, button:getName(), index, event) end)

local slider = gxui.Slider:create("bar.png", "ball.png")
slider:setPosition(480, 300)
slider:addEventListener(function(sender, event) log("slider", sender, event, sender:getPercent()) end)
scene:addChild(slider)

-- Wrong counts reach the script as errors.
for _, widget in ipairs({box, group:getRadioButtonByIndex(0), group, slider}) do
    local ok, message = pcall(function() widget:addEventListener() end)
    log("count", ok, (tostring(message):gsub("^[^\n]-:%d+: ", "", 1):gsub("\n", "\\n")))
end
