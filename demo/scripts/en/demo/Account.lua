-- The player's account through the user system: the title's account item logs in (the
-- account SDK's login window opens over the game) and its buy item pays for coins in the
-- SDK's pay centre. The handlers print what the user system hands back.
local Util = require "demo.Util"

local Account = {}

local manager
local orders = 0

local function oneLine(text)
    local ok, decoded = pcall(cjson.decode, text)
    return ok and cjson.encode(decoded) or tostring(text)
end

function Account.start()
    manager = UserSystemManager:getInstance()
    manager:registerLoginCallback(function(text)
        Util.log("US_LOGIN_CALLBACK " .. oneLine(text))
    end)
    manager:registerLogoutCallback(function()
        Util.log("US_LOGOUT_CALLBACK")
    end)
end

function Account.login()
    Util.log("account login")
    manager:login()
end

function Account.buy()
    orders = orders + 1
    Util.log("account buy")
    manager:purchase(cjson.encode({
        productId = "coins_60", productName = "60 coins", productCount = 1, payMoney = 6,
        orderId = string.format("demo-%d-%d", os.time(), orders),
        roleId = "hero-1", roleName = "Hero", roleLevel = "1", uServerId = "1", serverName = "Demo",
    }), function(text)
        Util.log("US_PURCHASE_CALLBACK " .. oneLine(text))
    end)
end

return Account
