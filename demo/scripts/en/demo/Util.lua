-- What the scenes share: the log, fonts, colours and label makers.
local Util = {}

Util.width, Util.height = 960, 640
Util.latinFont = "fonts/DejaVuSans.ttf"
Util.latinBoldFont = "fonts/DejaVuSans-Bold.ttf"
Util.cjkFont = "fonts/wqy-microhei.ttc"
Util.bitmapFont = "title.fnt"

-- One line per call: the tests read these.
function Util.log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog(table.concat(parts, " "))
end

function Util.rgba(r, g, b, a)
    return {r = r, g = g, b = b, a = a or 255}
end

-- Colours of draw nodes take 0..1 floats.
function Util.rgbaF(r, g, b, a)
    return {r = r / 255, g = g / 255, b = b / 255, a = a or 1}
end

-- A TrueType label with a dark outline and, when asked, a drop shadow.
function Util.label(text, font, size, color, shadow)
    local label = gx.Label:createWithTTF(text, font, size)
    label:setTextColor(color or Util.rgba(255, 255, 255))
    label:enableOutline(Util.rgba(20, 16, 40), 2)
    if shadow then
        label:enableShadow(Util.rgba(0, 0, 0, 160), {width = 3, height = -3}, 0)
    end
    return label
end

-- Numbers that look scattered but are the same on every run, so frames can be compared.
function Util.sequence(seed)
    local state = seed
    return function(low, high)
        state = (state * 1103515245 + 12345) % 2147483648
        return low + (state % 10000) / 10000 * (high - low)
    end
end

return Util
