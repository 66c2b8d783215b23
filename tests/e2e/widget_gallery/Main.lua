-- Draws every widget of the gallery in one frame: buttons normal, pressed and disabled
-- with TrueType, bitmap-font and system titles; texts with outline, shadow and glow; a
-- character-map text and a bitmap-font text; image views plain and sliced; text fields
-- with the placeholder, a text and a password mask. Logs what the widgets report.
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

-- Buttons: columns normal, pressed, disabled; rows TrueType, bitmap font, system font.
local titles = {
    {font = dejavu, text = "Play"},
    {font = "blocks.fnt", text = "ABC"},
    {font = "DejaVu Sans", text = "Quit"},
}
for row, title in ipairs(titles) do
    for column = 1, 3 do
        local button = gxui.Button:create("button_normal.png", "button_pressed.png")
        button:setScale9Enabled(true)
        button:setContentSize({width = 140, height = 48})
        button:setTitleFontName(title.font)
        button:setTitleFontSize(22)
        button:setTitleText(title.text)
        button:setPosition(100 + (column - 1) * 160, 600 - (row - 1) * 60)
        if column == 2 then
            button:setHighlighted(true)
        elseif column == 3 then
            button:setEnabled(false)
        end
        scene:addChild(button)
        if column == 1 then
            log("button", row, button:getTitleFontName(), button:getTitleFontSize(), button:getDescription())
        end
    end
end

-- Texts with effects, in DejaVu Sans from its file (glow needs a TrueType face).
local effects = {
    function(text) text:enableOutline({r = 200, g = 40, b = 40, a = 255}, 2) end,
    function(text) text:enableShadow({r = 0, g = 0, b = 0, a = 255}, {width = 3, height = -3}, 0) end,
    function(text) text:enableGlow({r = 40, g = 220, b = 80, a = 255}) end,
}
for i, effect in ipairs(effects) do
    local text = gxui.Text:create("Effect " .. i, dejavu, 30)
    text:setPosition(620, 600 - (i - 1) * 55)
    effect(text)
    scene:addChild(text)
    log("text", i, text:getDescription(), text:getLabelEffectType(), text:isShadowEnabled())
end

-- A character map of ten 12 x 16 cells starting at "0", and a bitmap-font text.
local atlas = gxui.TextAtlas:create("0123456789", "digits.png", 12, 16, "0")
atlas:setPosition(620, 420)
atlas:setScale(2)
scene:addChild(atlas)
local bitmap = gxui.TextBMFont:create("CAB", "blocks.fnt")
bitmap:setPosition(820, 420)
scene:addChild(bitmap)
log("atlas", atlas:getStringLength(), atlas:getContentSize().width, "bitmap", bitmap:getString())

-- Image views: the 64 x 32 image as it is, and sliced to 220 x 70.
local plain = gxui.ImageView:create("bordered.png")
plain:setPosition(100, 300)
scene:addChild(plain)
local sliced = gxui.ImageView:create("bordered.png")
sliced:setScale9Enabled(true)
sliced:setCapInsets({x = 8, y = 8, width = 48, height = 16})
sliced:setContentSize({width = 220, height = 70})
sliced:setPosition(300, 300)
scene:addChild(sliced)
log("image", plain:getContentSize().width, plain:getContentSize().height, sliced:getContentSize().width)

-- Text fields: the placeholder, a text, and a password shown as masks.
local function field(y)
    local made = gxui.TextField:create("Your name", dejavu, 26)
    made:setPosition(700, y)
    scene:addChild(made)
    return made
end
field(300)
field(220):setString("Ada Lovelace")
local password = field(140)
password:setPasswordEnabled(true)
password:setString("secret")
log("password", password:getString(), password:getStringLength())
