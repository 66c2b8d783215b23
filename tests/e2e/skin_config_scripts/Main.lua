-- Reads and writes the skin settings through kel.SkinRenderConfig and logs what it sees.
local config = kel.SkinRenderConfig

local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring((select(i, ...)))
    end
    LuaLog(table.concat(parts, " "))
end

local function vec3(v)
    return string.format("(%g, %g, %g)", v.x, v.y, v.z)
end

log("version", config:getVersion())
log("rate", config:getAnimationFrameRate(), "shadow", config:isShadowEnabled(), config:getShadowAngle(),
    config:getShadowLength())
local shadow = config:getShadowColor()
log("shadow colour", string.format("%g %g %g %.2f", shadow.r, shadow.g, shadow.b, shadow.a))
log("mesh", config:getMeshFileName(), "flow", config:getFlowResourcePath(), "preload", #config:getPreloadActionNames())
log("light 1", vec3(config:getLightDirection(1)), vec3(config:getLightColor(1)), config:getLightPower(1))
log("light 3", vec3(config:getLightDirection(3)), vec3(config:getLightColor(3)), config:getLightPower(3))

config:setAnimationFrameRate(20)
config:setShadowEnabled(false)
config:setShadowColor(0.25, 0.5, 0.75, 1)
config:setMeshFileName("/body")
config:setUserCount(7)
config:setUserFlag(false)
config:setLightColor(2, {x = 0.5, y = 0.5, z = 0})
config:setLightPower(2, 16)
local names = {"stand", "run"}
config:setPreloadActionNames(names)
names[1] = "changed"
shadow = config:getShadowColor()
log("set", config:getAnimationFrameRate(), config:isShadowEnabled(), config:getMeshFileName(), config:getUserCount(),
    config:isUserFlag(), string.format("%g %g %g %g", shadow.r, shadow.g, shadow.b, shadow.a))
log("light 2", vec3(config:getLightColor(2)), config:getLightPower(2), vec3(config:getLightColor(1)))
log("preload", table.concat(config:getPreloadActionNames(), ","))

gx.Director:getInstance():runWithScene(gx.Scene:create())
