-- The window of the engine's scene: 1920x1080, no vsync, on the X server the
-- comparison starts (Mesa's software renderer draws, as for the engine).
function love.conf(t)
    t.identity = "trel-scene"
    t.window.title = "scene"
    t.window.width = 1920
    t.window.height = 1080
    t.window.vsync = 0
    t.window.resizable = false
end
