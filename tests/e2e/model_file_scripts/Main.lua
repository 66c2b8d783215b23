-- Reads the triangle lists of a binary, a JSON and an OBJ model and loads them through
-- "gx.Bundle3D", logging each answer.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

for _, name in ipairs({"model.c3b", "model.c3t", "model.obj"}) do
    local points = gx.Bundle3D:getTrianglesList(name)
    local texts = {}
    for i, point in ipairs(points) do
        texts[i] = point.x .. "," .. point.y .. "," .. point.z
    end
    log(name, #points, table.concat(texts, " "))
end
log("short path", #gx.Bundle3D:getTrianglesList("a.c3"))
log("not a path", pcall(gx.Bundle3D.getTrianglesList, gx.Bundle3D, {}))

local bundle = gx.Bundle3D:createBundle()
log("load c3b", bundle:load("model.c3b"))
log("load c3t", bundle:load("model.c3t"))
-- OBJ files are read only through the triangle list (and the 3D node); load takes them as binary.
log("load obj", bundle:load("model.obj"))
bundle:setModelRelativePath("models/hero.c3b")
bundle:clear()
log("load absent", bundle:load("absent.c3b"))
gx.Bundle3D:destroyBundle(bundle)
