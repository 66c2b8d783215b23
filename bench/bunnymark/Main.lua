-- Bunnymark: N moving alpha-blended sprites (32x32 unless told) at 960x640 from one 32x32
-- texture made here, positions updated in Lua every frame. Driven by bench/bunnymark.sh:
--   BUNNYMARK_N (sprites), BUNNYMARK_WARMUP (frames, default 60), BUNNYMARK_FRAMES (timed, 300),
--   BUNNYMARK_SIZE (the drawn size Q of each sprite, default 32: the texture scaled to Q x Q).
-- A frame is the time from one scheduler update to the next: the Lua update, the visit,
-- the renderer and the present with the frame's completion, the way the peers count it.
-- stdout: "vostel N median_ms mean_ms"; the log gets a breakdown line.
local W, H, S = 960, 640, 32
local N = math.floor(tonumber(os.getenv("BUNNYMARK_N") or "") or 1000)
local WARMUP = math.floor(tonumber(os.getenv("BUNNYMARK_WARMUP") or "") or 60)
local FRAMES = math.floor(tonumber(os.getenv("BUNNYMARK_FRAMES") or "") or 300)
local Q = math.floor(tonumber(os.getenv("BUNNYMARK_SIZE") or "") or S)

local gettime = require("socket.core").gettime

-- The 32x32 RGBA texture as an uncompressed TGA: a soft-edged disc with a darker ring.
local function writeTexture(path)
    local bytes = {string.char(0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, S, 0, S, 0, 32, 0x28)}
    for y = 0, S - 1 do
        for x = 0, S - 1 do
            local dx, dy = x + 0.5 - S / 2, y + 0.5 - S / 2
            local r = math.sqrt(dx * dx + dy * dy)
            if r > S / 2 then
                bytes[#bytes + 1] = string.char(0, 0, 0, 0)
            else
                local a = math.min(1, S / 2 - r)
                local ring = (r > S / 2 - 4) and 0.6 or 1.0
                -- Stored blue, green, red, alpha.
                bytes[#bytes + 1] = string.char(math.floor(255 * (x / S) * ring), math.floor(255 * 0.7 * ring),
                                                math.floor(255 * 0.9 * ring), math.floor(255 * a))
            end
        end
    end
    local file = assert(io.open(path, "wb"))
    file:write(table.concat(bytes))
    file:close()
end

-- The same repeatable sequence whatever the Lua build.
local seed = 42
local function random()
    seed = (seed * 1664525 + 1013904223) % 4294967296
    return math.floor(seed / 256) / 16777216
end

local function median(t)
    local c = {}
    for i = 1, #t do c[i] = t[i] end
    table.sort(c)
    local n = #c
    if n % 2 == 1 then return c[(n + 1) / 2] end
    return (c[n / 2] + c[n / 2 + 1]) / 2
end

local function mean(t)
    local s = 0
    for i = 1, #t do s = s + t[i] end
    return s / #t
end

local texture = gx.FileUtils:getInstance():getWritablePath() .. "bunnymark.tga"
writeTexture(texture)

local scene = gx.Scene:create()
local sprites = {}
for i = 1, N do
    local node = gx.Sprite:create(texture)
    node:setAnchorPoint({x = 0, y = 0})
    if Q ~= S then node:setScale(Q / S) end
    local s = {x = random() * (W - Q), y = random() * (H - Q), vx = (random() * 2 - 1) * 4,
               vy = (random() * 2 - 1) * 4, node = node}
    node:setPosition(s.x, s.y)
    scene:addChild(node)
    sprites[i] = s
end

-- Fixed step per frame, so every run does the same work.
local function update()
    local maxx, maxy = W - Q, H - Q
    for i = 1, N do
        local s = sprites[i]
        local x, y = s.x + s.vx, s.y + s.vy
        if x < 0 then x = -x; s.vx = -s.vx elseif x > maxx then x = 2 * maxx - x; s.vx = -s.vx end
        if y < 0 then y = -y; s.vy = -s.vy elseif y > maxy then y = 2 * maxy - y; s.vy = -s.vy end
        s.x, s.y = x, y
        s.node:setPosition(x, y)
    end
end

local frameMs, updateMs = {}, {}
local frame, prev = 0, nil
scene:scheduleUpdateWithPriorityLua(function()
    local t0 = gettime()
    if prev and frame > WARMUP and frame <= WARMUP + FRAMES then
        frameMs[#frameMs + 1] = (t0 - prev) * 1000
    end
    frame = frame + 1
    prev = t0
    if frame > WARMUP + FRAMES then
        if #frameMs == FRAMES then
            io.stdout:write(string.format("vostel %d %.3f %.3f\n", N, median(frameMs), mean(frameMs)))
            io.stdout:flush()
            LuaLog(string.format("breakdown N=%d size=%d update_med=%.3f min=%.3f max=%.3f jit=%s", N,
                                 Q, median(updateMs), math.min(unpack(frameMs)), math.max(unpack(frameMs)),
                                 tostring(jit and jit.status())))
            frameMs = {}
        end
        return
    end
    update()
    if frame > WARMUP then
        updateMs[#updateMs + 1] = (gettime() - t0) * 1000
    end
end, 0)

gx.Director:getInstance():runWithScene(scene)
