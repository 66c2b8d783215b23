-- Local notifications as a game schedules them: when the application is about to resign
-- active, the handler adds notifications and hands them to the platform.
local center = TamPushNotificationCenter:getInstance()
center:registerNotificationHandle(function(event)
    LuaLog("resign " .. tostring(event.flag))
    center:setNotificationSoundName("ding")
    center:addLocalNotificationSinceTime(7200, "later")
    center:setNotificationSoundName(nil)
    center:addLocalNotificationSinceTime(60, "sooner")
    center:addLocalNotificationAtNextTime("12:00:00", "noon", "0,3")
    center:active()
end)
LuaLog("registered")
