-- Logs in, which sends the account SDK's first request to a server that answers a byte every
-- few seconds. Once the server holds it (the test's file HELD_FILE appears), ends the program,
-- or restarts it softly once and ends the second run some seconds later.
local files = gx.FileUtils:getInstance()
local marker = files:getWritablePath() .. "restarted"
local second = files:isFileExist(marker)
local held = os.getenv("HELD_FILE")
local restart = os.getenv("STUCK_THEN") == "restart"

local function finish()
    LuaLog("ending")
    local director = gx.Director:getInstance()
    director["end"](director)
end

if not second then
    UserSystemManager:getInstance():login()
end
local started = os.time()
local done = false
gx.Director:getInstance():getScheduler():scheduleScriptFunc(function()
    if done then
        return
    end
    if second then
        done = os.time() - started >= 4
        if done then
            finish()
        end
    elseif files:isFileExist(held) then
        done = true
        if restart then
            files:writeStringToFile("1", marker)
            LuaLog("restarting")
            kel.Vostel:getInstance():purgeGame()
        else
            finish()
        end
    end
end, 0, false)
