-- The window of the busiest-wave reference: the 1024 x 768 tablet screen of
-- bench_game_frame's window run, unpaced (no vsync), no sound.
function love.conf(t)
    t.window.title = "busiest wave"
    t.window.width = 1024
    t.window.height = 768
    t.window.vsync = 0
    t.modules.audio = false
    t.modules.sound = false
end
