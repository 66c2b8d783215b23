-- A line at the bottom of a scene that shows the server's state as it changes.
local Util = require "demo.Util"
local Server = require "demo.Server"

local StatusLine = {}

function StatusLine.create()
    local label = Util.label("", Util.latinFont, 22, Util.rgba(230, 230, 255), true)
    label:setPosition(Util.width / 2, 36)
    local shown = nil
    local function refresh()
        local text = Server.statusText()
        if text ~= shown then
            shown = text
            label:setString(text)
            Util.log("status:", text)
        end
    end
    refresh()
    label:scheduleUpdateWithPriorityLua(refresh, 0)
    return label
end

return StatusLine
