-- The window benchmark's LÖVE reference (bench/window_vs_love.py): the fill
-- of the game's busiest frames drawn by LÖVE 11. The game's stage background,
-- opaque, then moving frames of the game's play sheet with premultiplied
-- alpha, as many frames a second as it can (no vsync).
--
--   love bench/love_busiest_wave <background.png> <sheet.png> <frames.lua> [warm-up] [measured]
--
-- frames.lua returns a list of {x, y, w, h, rotated} rectangles of the
-- sheet (sheet pixels, w x h before rotation): one sprite each. After the
-- warm-up frames (default 120) it times the measured ones (default 600) and
-- prints "love frames <n> seconds <s>", then quits. It says first which GL
-- it drew with ("love renderer OpenGL ES ...").
local background, sheet, sprites
local warmUp, measured = 120, 600
local frames, started = 0, nil

-- LÖVE's own file functions see only the program's folder: files named on
-- the command line are read with Lua's.
local function readFile(path)
    local file = assert(io.open(path, "rb"))
    local bytes = file:read("a")
    file:close()
    return bytes
end

local function loadImage(path)
    return love.graphics.newImage(love.filesystem.newFileData(readFile(path), path))
end

-- LÖVE 11 loads straight alpha; the game's sheets are premultiplied.
local function premultiplied(path)
    local data = love.image.newImageData(love.filesystem.newFileData(readFile(path), path))
    data:mapPixel(function(_, _, r, g, b, a) return r * a, g * a, b * a, a end)
    return love.graphics.newImage(data)
end

function love.load(args)
    background = loadImage(args[1])
    sheet = premultiplied(args[2])
    local rects = assert(load(readFile(args[3])))()
    warmUp = tonumber(args[4]) or warmUp
    measured = tonumber(args[5]) or measured
    local name, version = love.graphics.getRendererInfo()
    io.write(string.format("love renderer %s %s\n", name, version))
    local sw, sh = sheet:getDimensions()
    local width, height = love.graphics.getDimensions()
    -- A fixed seed: every run moves the same sprites the same way.
    love.math.setRandomSeed(2026)
    sprites = {}
    for i, r in ipairs(rects) do
        local qw, qh = r[3], r[4]
        if r[5] then qw, qh = qh, qw end -- stored turned a quarter clockwise
        sprites[i] = {
            quad = love.graphics.newQuad(r[1], r[2], qw, qh, sw, sh),
            angle = r[5] and -math.pi / 2 or 0,
            ox = qw / 2, oy = qh / 2,
            x = love.math.random() * width, y = love.math.random() * height,
            vx = (love.math.random() - 0.5) * 400, vy = (love.math.random() - 0.5) * 400,
        }
    end
end

local function move(dt)
    local width, height = love.graphics.getDimensions()
    for _, s in ipairs(sprites) do
        s.x, s.y = s.x + s.vx * dt, s.y + s.vy * dt
        if s.x < 0 or s.x > width then s.vx = -s.vx end
        if s.y < 0 or s.y > height then s.vy = -s.vy end
    end
end

local function draw()
    love.graphics.setBlendMode("replace", "premultiplied")
    love.graphics.draw(background, 0, 0)
    love.graphics.setBlendMode("alpha", "premultiplied")
    for _, s in ipairs(sprites) do
        love.graphics.draw(sheet, s.quad, s.x, s.y, s.angle, 1, 1, s.ox, s.oy)
    end
end

function love.run()
    love.load(love.arg.parseGameArguments(arg), arg)
    love.timer.step()
    return function()
        love.event.pump()
        for name in love.event.poll() do
            if name == "quit" then return 0 end
        end
        move(love.timer.step())
        love.graphics.origin()
        love.graphics.clear(0, 0, 0)
        draw()
        love.graphics.present()
        frames = frames + 1
        if frames == warmUp then
            started = love.timer.getTime()
        elseif frames == warmUp + measured then
            io.write(string.format("love frames %d seconds %.6f\n", measured, love.timer.getTime() - started))
            io.flush()
            return 0
        end
    end
end
