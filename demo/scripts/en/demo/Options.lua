-- The player's choices from the title's options panel, kept while the game runs: the
-- statistics display, the hero's speed, the coins' colour, and the coins picked up so far
-- toward a goal.
local Options = {}

Options.showStats = false
-- The speed slider's percent maps onto this range (pixels a second); 50 gives the usual 260.
Options.minSpeed, Options.maxSpeed = 80, 440
Options.speedPercent = 50
Options.coinColours = {
    {name = "gold", tint = {r = 255, g = 255, b = 255}},
    {name = "red", tint = {r = 255, g = 120, b = 110}},
    {name = "green", tint = {r = 140, g = 255, b = 120}},
}
Options.coinColour = 1
Options.coinGoal = 20
Options.coins = 0

function Options.heroSpeed()
    return Options.minSpeed + (Options.maxSpeed - Options.minSpeed) * Options.speedPercent / 100
end

function Options.coinTint()
    return Options.coinColours[Options.coinColour].tint
end

function Options.applyStats()
    gx.Director:getInstance():setDisplayStats(Options.showStats)
end

function Options.addCoin()
    Options.coins = Options.coins + 1
end

-- Toward the goal, in percent.
function Options.goalPercent()
    return math.min(Options.coins / Options.coinGoal, 1) * 100
end

return Options
