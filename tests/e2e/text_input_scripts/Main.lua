-- A text field and a button: logs the field's events in order with its text after each,
-- and the button's touch phases and click. Taps, typed text and keys come from the
-- command line.
local director = gx.Director:getInstance()
local dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog(table.concat(parts, " "))
end

local scene = gx.Scene:create()
director:runWithScene(scene)

local names = {[0] = "attached", [1] = "detached", [2] = "inserted", [3] = "deleted"}
local field = gxui.TextField:create("name", dejavu, 26)
field:ignoreContentAdaptWithSize(false)
field:setContentSize({width = 300, height = 50})
field:setPosition(480, 440)
-- A password field's text stays out of the log: only its length is shown.
local password = os.getenv("VOSTEL_E2E_PASSWORD") == "1"
field:setPasswordEnabled(password)
field:addEventListener(function(sender, event)
    local text = sender:getString()
    log("field", tolua.type(sender), names[event], password and #text or text)
end)
scene:addChild(field)

local button = gxui.Button:create()
button:setTitleFontName(dejavu)
button:setTitleText("Send")
button:ignoreContentAdaptWithSize(false)
button:setContentSize({width = 200, height = 60})
button:setPosition(480, 200)
button:addTouchEventListener(function(sender, event)
    log("button", tolua.type(sender), event)
end)
button:addClickEventListener(function() log("click") end)
scene:addChild(button)

-- Wrong counts reach the script as errors.
local ok, message = pcall(function() field:addEventListener() end)
log("count", ok, (tostring(message):gsub("^[^\n]-:%d+: ", "", 1):gsub("\n", "\\n")))
