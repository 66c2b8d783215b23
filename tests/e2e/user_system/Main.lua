-- The account road as a game walks it: the five handlers, the login handler registered
-- twice, a login, a purchase, the second login check and a logout. The channel SDK
-- stand-in answers from the run's answer script.
local function log(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[#parts + 1] = tostring(select(i, ...))
    end
    LuaLog(table.concat(parts, " "))
end

local manager = UserSystemManager:getInstance()
log("type", tolua.type(manager), "inited", manager:isInited(), "channel", manager:getChannelId())
manager:registerInitCallback(function() log("init handler") end)
manager:registerLoginCallback(function() log("first login handler") end)
manager:registerLoginCallback(function(text)
    local payload = cjson.decode(text)
    log("login handler", payload.us_type, payload.phpInterface, payload.phpReqParams.channelID == "",
        payload.phpReqParams.uid == "u-77", payload.tokenKey == payload.phpReqParams.token)
end)
manager:registerLogoutCallback(function(...) log("logout handler", select("#", ...)) end)
manager:registerExtraApiCallBack(function(text) log("extra handler", text) end)

manager:login()
manager:purchase(cjson.encode({productId = "gem_60", productName = "60 gems", orderId = "o-1", productCount = 1,
                               payMoney = 6, notifyURLDrovik = "https://pay.example.com/n", roleLevel = 12}),
    function(text) log("purchase handler", cjson.decode(text).result) end)
log("logined", manager:isLogined())
manager:extraAPI(103, "{}")
log("logined", manager:isLogined())
manager:extraAPI(100, "not json")
manager:logout()
log("logined", manager:isLogined())
