-- A photo from the album: the run answers the picker with an image file; the handler hears
-- the saved photo, lets go of itself and asks for a second one, which nobody hears of.
local camera = TamCameraManager:getInstance()
local photo = gx.FileUtils:getInstance():getWritablePath() .. "photos/avatar.jpg"
local picks = 0
camera:registerCapturedHandler(function(result)
    picks = picks + 1
    LuaLog("captured " .. tostring(result.capOK) .. " " .. result.fullpath)
    camera:unregisterHandler(function() end)
    LuaLog("handler " .. camera:getCaptureHandler())
    camera:openAlbum(photo, 64, 64, 2)
end)
camera:openAlbum(photo, 200, 100, 2)
LuaLog("album open")
