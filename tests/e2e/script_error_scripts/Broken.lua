-- A module that fails as it loads.
local settings = nil
return settings.volume
