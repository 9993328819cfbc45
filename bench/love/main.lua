-- LOVE's side of the engine's N-sprite scene (bench/scene): N sprites of
-- dot.png (a copy of bench/scene/Textures/dot.png, so that this folder runs
-- wherever it is copied), 32x32 pixels each, on a 1920x1080 window,
-- moving and turning every frame or still, filtered trilinearly as the
-- engine filters them. Places, turns and speeds come from the engine's
-- generator and seed, in its order, so both sides draw the same picture.
--
--   love bench/love COUNT MOVING MODE
--
-- MOVING is 1 or 0. MODE "frames" measures 200 frames after 60 warm-up
-- frames and prints "ms per frame: X", as the engine's scene does; MODE
-- "first" quits as soon as the first frame of the scene has been presented,
-- so the whole process's time is launch to first frame. bench/love/compare.sh
-- runs both sides the same way.
local count, moving, mode = 1000, true, "frames"
local image
local dots = {}
-- One world unit is one 32-pixel sprite; the screen shows 60 x 33.75 units.
local halfWidth, halfHeight, unit = 30, 16.875, 32

local seed = 1
local function random()
    seed = (seed * 48271) % 2147483647
    return seed / 2147483647
end

local function load(args)
    count = tonumber(args[1]) or count
    if args[2] then moving = args[2] ~= "0" end
    mode = args[3] or mode
    image = love.graphics.newImage("dot.png", { mipmaps = true })
    image:setFilter("linear", "linear")
    image:setMipmapFilter("linear")
    for i = 1, count do
        local dot = {}
        -- One by one: a table constructor's fields have no set order.
        dot.x = (random() * 2 - 1) * halfWidth
        dot.y = (random() * 2 - 1) * halfHeight
        dot.turn = random() * 6.28
        dot.vx = random() * 3 - 1.5
        dot.vy = random() * 3 - 1.5
        dots[i] = dot
    end
end

local function update(dt)
    if not moving then return end
    for i = 1, #dots do
        local dot = dots[i]
        dot.x = dot.x + dot.vx * dt
        dot.y = dot.y + dot.vy * dt
        if dot.x > halfWidth then dot.x = dot.x - 2 * halfWidth end
        if dot.x < -halfWidth then dot.x = dot.x + 2 * halfWidth end
        if dot.y > halfHeight then dot.y = dot.y - 2 * halfHeight end
        if dot.y < -halfHeight then dot.y = dot.y + 2 * halfHeight end
        dot.turn = dot.turn + dt
    end
end

local function draw()
    local cx, cy = 960, 540
    for i = 1, #dots do
        local dot = dots[i]
        love.graphics.draw(image, cx + dot.x * unit, cy - dot.y * unit, -dot.turn, 1, 1, 16, 16)
    end
end

function love.run()
    load(love.arg.parseGameArguments(arg))
    love.timer.step()
    local frames, measured = 0, 0
    return function()
        love.event.pump()
        for name, a in love.event.poll() do
            if name == "quit" then return a or 0 end
        end
        local dt = love.timer.step()
        update(dt)
        love.graphics.origin()
        -- The engine's renderer clears every frame to this grey.
        love.graphics.clear(0.508, 0.508, 0.508, 1)
        draw()
        love.graphics.present()
        if mode == "first" then return 0 end
        frames = frames + 1
        if frames > 60 then measured = measured + dt end
        if frames == 260 then
            io.write("ms per frame: " .. (measured * 1000 / 200) .. "\n")
            io.flush()
            return 0
        end
    end
end
