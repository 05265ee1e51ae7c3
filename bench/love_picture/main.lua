-- The launch benchmark's peer (bench/launch.py): the smallest LÖVE program
-- that shows one picture, the image file named first on its command line.
-- Just before its second frame is presented it prints "frame 2 shown"; it
-- quits after the number of frames named second (default 2).
local picture
local lastFrame = 2

function love.load(args)
    -- LÖVE's own file functions see only the program's folder: the picture
    -- is read with Lua's and handed over as bytes.
    local file = assert(io.open(args[1], "rb"))
    local bytes = file:read("a")
    file:close()
    picture = love.graphics.newImage(love.filesystem.newFileData(bytes, args[1]))
    lastFrame = tonumber(args[2]) or lastFrame
end

function love.draw()
    love.graphics.draw(picture, 0, 0)
end

function love.run()
    love.load(love.arg.parseGameArguments(arg), arg)
    local frames = 0
    return function()
        love.event.pump()
        for name in love.event.poll() do
            if name == "quit" then
                return 0
            end
        end
        love.graphics.origin()
        love.graphics.clear(0, 0, 0)
        love.draw()
        frames = frames + 1
        if frames == 2 then
            io.write("frame 2 shown\n")
            io.flush()
        end
        love.graphics.present()
        if frames >= lastFrame then
            return 0
        end
    end
end
