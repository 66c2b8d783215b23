-- Starts work on the engine's and the game's threads, then ends the program (or restarts it
-- softly once, and ends the second run the same way) while that work runs: a digest of a
-- long list of files, a request and a download from a server that stalls.
local files = gx.FileUtils:getInstance()
local writable = files:getWritablePath()
local marker = writable .. "restarted"
local restart = os.getenv("EXIT_WHILE") == "restart" and not files:isFileExist(marker)

local big = writable .. "big.bin"
if not files:isFileExist(big) then
    files:writeStringToFile(string.rep("x", 4 * 1024 * 1024), big)
end
local paths = {}
for i = 1, 200 do
    paths[i] = big
end
local task = MD5Task:create()
task:fileMD5Asyn(paths, function(t)
    LuaLog("hashed")
end)

local stall = os.getenv("STALL_URL")
TamHttpClient:get(stall, function()
    LuaLog("answered")
end)
TamHttpClient:download(stall, writable, "stalled.bin", function()
    LuaLog("downloaded")
end, function() end, false)
LuaLog("working")

if restart then
    files:writeStringToFile("1", marker)
    kel.Vostel:getInstance():purgeGame()
else
    local director = gx.Director:getInstance()
    director["end"](director)
end
