-- Particle systems from a property list, two built-in effects and a batch node of two
-- systems from the same list, with blend functions set from two numbers.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local scene = gx.Scene:create()
local director = gx.Director:getInstance()
if director:getRunningScene() then director:replaceScene(scene) else director:runWithScene(scene) end

local fountain = gx.ParticleSystemQuad:create("fountain.plist")
fountain:setPosition({x = 480, y = 120})
scene:addChild(fountain)

local fire = gx.ParticleFire:create()
fire:setPosition({x = 160, y = 60})
scene:addChild(fire)

local galaxy = gx.ParticleGalaxy:createWithTotalParticles(120)
galaxy:setPosition({x = 800, y = 420})
galaxy:setBlendFunc(770, 771)
scene:addChild(galaxy)

local batch = gx.ParticleBatchNode:create("spot.png")
batch:setBlendFunc(770, 1)
scene:addChild(batch)
for i, x in ipairs({200, 760}) do
    local system = gx.ParticleSystemQuad:create("fountain.plist")
    system:setPosition({x = x, y = 300})
    batch:addChild(system, i)
end

local ok, message = pcall(galaxy.setBlendFunc, galaxy, 1)
message = string.gsub(message or "", "^.-'setBlendFunc'", "'setBlendFunc'")
log("one number:", ok, (string.gsub(message, "%s+$", "")))
log("fountain", fountain:getTotalParticles(), fountain:getEmitterMode(), fountain:isBlendAdditive())
log("fire additive", fire:isBlendAdditive(), "galaxy additive", galaxy:isBlendAdditive())
log("batch children", batch:getChildrenCount())
scene:runAction(gx.Sequence:create(gx.DelayTime:create(0.1), gx.CallFunc:create(function()
    log("systems on stage", #gx.ParticleSystem:getAllParticleSystems())
end)))
