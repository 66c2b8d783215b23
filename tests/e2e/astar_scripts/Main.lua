-- Gets a grid through MapAStar:getAStarAsync, finds cell and pixel paths, edits the grid
-- and logs every answer, then the texts of two wrong calls.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local function show(path)
    local out = {}
    for _, point in ipairs(path) do
        out[#out + 1] = point:getCellX() .. "," .. point:getCellY() .. (point:isPass() and "*" or "")
    end
    return "[" .. table.concat(out, " ") .. "]"
end

local function firstLine(message)
    return (tostring(message):match("[^\n]*"):gsub("^.-:%d+: ", ""))
end

local registry = MapAStar:getInstance()
registry:getAStarAsync(3, "town.bin", function(grid)
    log("grid", grid:getMapId())
    log("cells", show(grid:findPath(1, 2, 9, 2)))
    log("type 2", show(grid:findPath(1, 2, 9, 2, 2)))
    log("pixels", show(grid:findPathPixel(15, 25, 95, 25)))
    log("same cell", show(grid:findPathPixel(11, 21, 18, 29)))
    grid:addPass(2, 2, {x = 8, y = 2})
    log("pass", show(grid:findPath(1, 2, 9, 2)))
    grid:removePass(2, 2)
    grid:addBlock(4, 0)
    log("blocked", show(grid:findPath(1, 2, 9, 2)))
    grid:removeBlock(4, 0)
    log("unblocked", show(grid:findPath(1, 2, 9, 2)))
    local cell = grid:getCellData(4, 1)
    log("cell", cell.permit, cell.bossData, cell.funcData, cell.cover, grid:getCellData(0, 0))
    registry:getAStarAsync(3, "elsewhere.bin", function(cached) log("cached", cached == grid) end)
    log("missing file")
    registry:getAStarAsync(8, "missing.bin", function(none) log("missing", none) end)
end)

log("count", firstLine(select(2, pcall(function() registry:getAStarAsync(3, "town.bin") end))))
log("invalid", firstLine(select(2, pcall(function() registry:getAStarAsync({}, "town.bin", print) end))))
