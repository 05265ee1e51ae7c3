-- The window of the launch benchmark's LÖVE peer: the game's phone screen.
function love.conf(t)
    t.window.title = "picture"
    t.window.width = 1136
    t.window.height = 640
end
