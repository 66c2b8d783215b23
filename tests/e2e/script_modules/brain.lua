-- A script component: its handlers get the component as self.
local brain = {}

function brain.onEnter(self)
    LuaLog("component enter " .. tolua.type(self) .. " " .. self:getName() .. " " .. tolua.type(self:getOwner()))
end

return brain
