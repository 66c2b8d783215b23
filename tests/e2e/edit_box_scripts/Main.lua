-- Edit boxes over a dark frame: a one-line box with a placeholder, one with text, a secret
-- one and a multi-line one. Every event is logged with the box's name and its text (line
-- breaks shown as \n). Taps, typed text and keys come from the command line.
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

local function box(name, y, height, mode)
    local edit = gxui.EditBox:create({width = 400, height = height}, "box.png")
    edit:setPosition(480, y)
    edit:setInputMode(mode)
    edit:setFont(dejavu, 28)
    edit:setPlaceholderFont(dejavu, 28)
    edit:setFontColor({r = 250, g = 240, b = 120})
    edit:registerScriptEditBoxHandler(function(event, sender)
        local text = sender:getText()
        -- A secret box's text stays out of the log: only its length is shown.
        if name == "secret" then
            text = #text
        end
        log(name, event, tolua.type(sender), (tostring(text):gsub("\n", "\\n")))
    end)
    scene:addChild(edit)
    return edit
end

local single = box("single", 560, 60, 6)
single:setPlaceHolder("Your name")
local filled = box("filled", 470, 60, 6)
filled:setText("hello")
local secret = box("secret", 380, 60, 6)
secret:setInputFlag(0)
secret:setText("abc")
local multi = box("multi", 200, 140, 0)
multi:setPlaceHolder("Notes")

single:setPadding(1, 2, 3, 4)
local padding = single:getPadding()
log("padding", padding.left, padding.top, padding.right, padding.bottom)

-- Wrong counts reach the script as errors.
local ok, message = pcall(function() single:registerScriptEditBoxHandler() end)
log("count", ok, (tostring(message):gsub("^[^\n]-:%d+: ", "", 1):gsub("\n", "\\n")))
