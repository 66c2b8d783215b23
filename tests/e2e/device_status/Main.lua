-- Device, platform and network status as scripts see them; the run injects network states,
-- a memory warning, a trip to the background and status-bar turns.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

log("ids", KelDeviceUtil:getIDFV(), KelDeviceUtil:getIDFA())
log("device", KelDeviceUtil:getCPUType(), KelDeviceUtil:isArm64Device(), KelPlatform:getCurrentPlatform(),
    KelPlatform:getAppVersionName(), KelPlatform:getMetaDataByKey("NoSuchKey") == "")
log("gpu", KelDeviceUtil:getGPUModel() ~= "", KelDeviceUtil:getGPUSupportedTextureCompression() ~= "")

local network = KelNetworkUtil:getInstance()
log("net start", network:getNetworkStatus())
network:addNetworkStatusEventListener(function(status) log("net", status, network:getNetworkStatus()) end)

local device = KelDeviceStatusListener:getInstance()
log("orientation", device:getScreenOrientation())
device:addScreenOrientationEventListener(function(orientation) log("turn", orientation) end)
device:addLifecycleEventListener(function(value) log("life", value) end)
device:addReceiveMemoryWarningEventListener(function(...) log("memory warning", select("#", ...)) end)
