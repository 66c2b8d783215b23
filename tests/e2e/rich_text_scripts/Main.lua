-- Three rich texts from markup in DejaVu Sans: a chat log wrapped per word on the left,
-- centred lines, and a text wrapped per character on the right. A tap on the link comes
-- from the command line; the handler logs its url.
local director = gx.Director:getInstance()
local face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog(table.concat(parts, " "))
end

local scene = gx.Scene:create()
director:runWithScene(scene)
local background = gx.LayerColor:create({r = 40, g = 44, b = 52, a = 255})
scene:addChild(background)

local function richText(xml, width, x, y, alignment, wrapMode)
    local text = gxui.RichText:createWithXML(xml, {KEY_FONT_FACE = face, KEY_FONT_SIZE = 20}, function(url)
        log("link", url)
    end)
    text:ignoreContentAdaptWithSize(false)
    text:setContentSize({width = width, height = 0})
    text:setHorizontalAlignment(alignment)
    text:setWrapMode(wrapMode)
    text:setVerticalSpace(4)
    text:setAnchorPoint({x = 0, y = 1})
    text:setPosition(x, y)
    scene:addChild(text)
    text:formatText()
    local size = text:getContentSize()
    log("size", math.floor(size.width + 0.5), math.floor(size.height + 0.5), text:getDefaults().KEY_FONT_SIZE)
    return text
end

-- A label's width ends at its last glyph, so a run ending in a space before a tag loses
-- that space; the spaces here lead the runs after them.
local chat = richText(
    '<font color="#ffd700"><b>Ayla:</b></font> meet me at the<i> north gate</i>, ' ..
    'bring<u> two</u> or<del> three</del> keys<br/>' ..
    '<font color="#7fdbff"><b>Bram:</b></font><outline color="#ff0000" size="2"> on fire</outline>,' ..
    '<shadow color="#000000" offsetWidth="3" offsetHeight="-3"> in shadow</shadow>,' ..
    '<glow color="#00ff00"> glowing</glow> and<img src="sheet.png" width="24" height="24"/>' ..
    ' see<a href="https://example.org/guide"> the guide</a> for more',
    420, 20, 620, 0, 0)

richText('<font size="26">Centred title</font><br/><small>a smaller line under it</small><br/>' ..
    '<font color="#ff851b">and an orange one</font>', 300, 500, 620, 1, 0)

richText('Right aligned<b> characters</b>: Supercalifragilisticexpialidocious', 200, 740, 400, 2, 1)

log("ready")
