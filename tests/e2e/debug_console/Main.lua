-- Adds console commands that answer from the main thread with what the Director says and
-- that restart the game softly, and logs the binding's error texts. Runs are counted in a
-- file, since each run starts on a fresh script state.
local director = gx.Director:getInstance()
local console = director:getConsole()

local counter = os.getenv("VOSTEL_DATA_ROOT") .. "/runs"
local file = io.open(counter, "r")
local run = (file and tonumber(file:read("*a")) or 0) + 1
if file then file:close() end
file = io.open(counter, "w")
file:write(tostring(run))
file:close()

local function errorText(ok, message)
    return ok and "no error" or (tostring(message):gsub("^[^:]*:%d+: ", ""))
end

console:addCommand({name = "state", help = "answers from the script"}, function(socket, args)
    console:send(socket, "state [" .. args .. "] paused=" .. tostring(director:isPaused()) .. " run=" .. run .. "\n")
end)
console:addCommand({name = "restart", help = "restarts the game"}, function()
    kel.Vostel:getInstance():purgeGame()
end)
LuaLog("not a table " .. tostring(console == console:addCommand(5, function() end)))
LuaLog("send " .. errorText(pcall(console.send, console, 1)))
LuaLog("wait " .. errorText(pcall(console.wait, console)))
LuaLog("addCommand " .. errorText(pcall(console.addCommand, console, {name = "x"})))
LuaLog("dead " .. errorText(pcall(console.wait, {}, 0)))
LuaLog("console ready")
