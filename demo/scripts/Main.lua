-- The demo game: a title scene with a menu, and a play scene where the hero collects coins
-- that count on a shared counter of the demo server. Its modules are packed under the
-- language folder "en", which serves every language.
local files = gx.FileUtils:getInstance()
if files:getLanguage() == "" then
    files:setLanguage("en")
end
files:setLanguageBase("en")

local Game = require "demo.Game"
Game.start()
