-- A GL node draws a red triangle with its own shader pair and buffer through the gl table,
-- reads a pixel of it back, and leaves GL as a careless script would (its program, buffer
-- and attribute in place, blending off); the engine then draws a sprite, a translucent
-- layer and a draw node over it.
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

local background = gx.LayerColor:create({r = 20, g = 20, b = 40, a = 255})
scene:addChild(background, -1)

local function shader(kind, source)
    local s = gl._createShader(kind)
    gl._shaderSource(s, source)
    gl._compileShader(s)
    if gl._getShaderParameter(s, 0x8B81) ~= 1 then log("compile failed", gl._getShaderInfoLog(s)) end
    return s
end

local program = gl._createProgram()
gl._attachShader(program, shader(0x8B31, [[
attribute vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); }
]]))
gl._attachShader(program, shader(0x8B30, [[
precision mediump float;
uniform vec4 u_color;
void main() { gl_FragColor = u_color; }
]]))
gl._bindAttribLocation(program, 0, "a_position")
gl._linkProgram(program)
log("linked", gl._getProgramParameter(program, 0x8B82), "log", "[" .. gl._getProgramInfoLog(program) .. "]")
local colorLocation = gl._getUniformLocation(program, "u_color")

local buffer = gl._createBuffer()
gl._bindBuffer(0x8892, buffer)
gl.bufferData(0x8892, 6, {-0.6, -0.6, 0.6, -0.6, 0.0, 0.6}, 0x88E4)
gl._bindBuffer(0x8892, 0)

local node = gx.GLNode:create()
scene:addChild(node, 0)
local reported = false
node:registerScriptDrawHandler(function(transform, flags)
    gl._useProgram(program)
    gl.uniform4f(colorLocation, 1, 0, 0, 1)
    gl._bindBuffer(0x8892, buffer)
    gl.enableVertexAttribArray(0)
    gl.vertexAttribPointer(0, 2, 0x1406, false, 0, 0)
    gl.disable(0x0BE2)
    gl.drawArrays(4, 0, 3)
    if not reported then
        reported = true
        local pixel = gl.readPixels(480, 300, 1, 1, 0x1908, 0x1401, 4)
        log("triangle pixel", pixel[1], pixel[2], pixel[3], pixel[4], "error", gl.getError())
    end
end)

-- Drawn by the engine after the node.
local sprite = gx.Sprite:create("checker.png")
sprite:setPosition({x = 480, y = 320})
sprite:setScale(4)
scene:addChild(sprite, 1)

local veil = gx.LayerColor:create({r = 0, g = 0, b = 255, a = 128}, 300, 200)
veil:setPosition({x = 40, y = 40})
scene:addChild(veil, 2)

local shapes = gx.DrawNode:create()
shapes:drawSolidPoly({{x = 700, y = 400}, {x = 900, y = 400}, {x = 800, y = 600}}, 3, {r = 0, g = 1, b = 0, a = 1})
shapes:drawPoints({{x = 100, y = 500}, {x = 140, y = 500}}, 2, 16, {r = 1, g = 1, b = 0, a = 1})
scene:addChild(shapes, 3)
