# Builds tests/data/consumer, a program that adds the engine with
# add_subdirectory as docs/engine.md shows, from a copy in a folder outside the
# checkout (so that nothing but the engine's path ties it to the engine),
# and runs it off-screen: the answers of its command line (--help, an
# unknown argument, an unusable screenshot folder, a resource folder without
# its picture), a run with a touch script that writes a screenshot showing
# its own picture and label (checked pixel by pixel with frame_check, built
# from tests/consumer/framecheck) and keeps a count in its own data folder,
# and a second run that finds the count again. The guide's first program,
# tapper, is built beside it from the guide's own code blocks and run with
# the guide's commands and touch script; it must print the guide's lines.
#
#   cmake -DENGINE_DIR=... -DCONSUMER_DIR=... -DBUILD_DIR=... -DSANITIZE=ON|OFF
#         -DGENERATOR=... -DC_COMPILER=... -DCXX_COMPILER=... [-DJOBS=N]
#         -P ConsumerTest.cmake
#
# The build folder is kept, so that a later run rebuilds only what changed.
cmake_minimum_required(VERSION 3.25)

foreach(var ENGINE_DIR CONSUMER_DIR BUILD_DIR SANITIZE GENERATOR C_COMPILER CXX_COMPILER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ConsumerTest: ${var} is not set")
  endif()
endforeach()
if(NOT JOBS)
  set(JOBS 2)
endif()

# check(<message> <condition>...): fails the test with the message unless
# the condition (as if() reads it) holds.
function(check message)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "ConsumerTest: ${message}")
  endif()
endfunction()

# Runs a command; its exit status and everything it printed (both streams)
# go to <prefix>_status and <prefix>_output.
function(run prefix)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${prefix}_status "${status}" PARENT_SCOPE)
  set(${prefix}_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_output prefix text)
  string(FIND "${${prefix}_output}" "${text}" at)
  check("\"${text}\" not in the output of ${prefix}:\n${${prefix}_output}" NOT at EQUAL -1)
endfunction()

# expect_touches(<prefix> x y ...): the program printed "touch at X,Y" (to
# a tenth of a pixel) for each point in turn, each within a tenth: under
# the default camera a point of the view is one pixel of the z = 0 plane
# (the inverse projection, in float, leaves thousandths).
function(expect_touches prefix)
  string(REGEX MATCHALL "touch at [0-9]+\\.[0-9],[0-9]+\\.[0-9]" seen "${${prefix}_output}")
  list(LENGTH seen count)
  list(LENGTH ARGN expected)
  math(EXPR expected "${expected} / 2")
  check("${count} touches in the output of ${prefix}, not ${expected}:\n${${prefix}_output}" count EQUAL expected)
  set(i 0)
  foreach(touch IN LISTS seen)
    string(REGEX MATCH "([0-9]+)\\.([0-9]),([0-9]+)\\.([0-9])" _ "${touch}")
    math(EXPR xi "${i} * 2")
    math(EXPR yi "${i} * 2 + 1")
    list(GET ARGN ${xi} x)
    list(GET ARGN ${yi} y)
    math(EXPR dx "${CMAKE_MATCH_1}${CMAKE_MATCH_2} - ${x}0")
    math(EXPR dy "${CMAKE_MATCH_3}${CMAKE_MATCH_4} - ${y}0")
    check("${touch} is not at ${x},${y}" dx GREATER_EQUAL -1 AND dx LESS_EQUAL 1 AND dy GREATER_EQUAL -1 AND
          dy LESS_EQUAL 1)
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()

# The project copied out of the checkout, to the same folder every time
# (the build folder remembers it); copies keep their times, so a later run
# rebuilds only what changed.
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(temporary "$ENV{TMPDIR}")
else()
  set(temporary /tmp)
endif()
string(MD5 key "${BUILD_DIR}")
string(SUBSTRING "${key}" 0 12 key)
set(project_copy "${temporary}/kite-consumer-${key}")
file(REMOVE_RECURSE "${project_copy}")
file(COPY "${CONSUMER_DIR}/" DESTINATION "${project_copy}")

# The engine guide, whose code blocks make tapper.
set(guide_file docs/engine.md)
# guide_block(<variable> <name>): the code block of the guide that follows
# its line "<!-- consumer test: <name> -->", without its fences.
file(READ "${ENGINE_DIR}/${guide_file}" guide)
function(guide_block variable name)
  set(marker "<!-- consumer test: ${name} -->\n")
  string(FIND "${guide}" "${marker}" at)
  check("${guide_file} has no line \"<!-- consumer test: ${name} -->\"" NOT at EQUAL -1)
  string(LENGTH "${marker}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${guide}" ${at} -1 rest)
  string(REGEX MATCH "^```[a-z]*\n" fence "${rest}")
  string(LENGTH "${fence}" length)
  check("no code block right after ${guide_file}'s line for ${name}" length GREATER 0)
  string(SUBSTRING "${rest}" ${length} -1 rest)
  string(FIND "${rest}" "\n```\n" end)
  check("${guide_file}'s code block for ${name} never ends" NOT end EQUAL -1)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${rest}" 0 ${end} block)
  set(${variable} "${block}" PARENT_SCOPE)
endfunction()

# The guide's tapper: its CMake file, main.cpp and touch script go into
# tapper/ of the copy as they stand, except the CMake file's line that adds
# the engine: this project has added it, and tapper shares its build. They
# are written to a folder of the build first and copied only when changed,
# so that a later run rebuilds nothing.
guide_block(tapper_cmake "tapper/CMakeLists.txt")
set(guide_tapper_cmake "${tapper_cmake}")
guide_block(tapper_main "tapper/main.cpp")
guide_block(tapper_taps "tapper/taps.txt")
guide_block(tapper_commands "tapper commands")
guide_block(tapper_output "tapper output")
set(engine_line "add_subdirectory(\${KITE_ENGINE_DIR} kite)\n")
string(FIND "${tapper_cmake}" "${engine_line}" at)
check("${guide_file}'s tapper/CMakeLists.txt does not add the engine by ${engine_line}" NOT at EQUAL -1)
string(REPLACE "${engine_line}" "# (the engine: added by the project above)\n" tapper_cmake "${tapper_cmake}")
set(tapper_staged ${BUILD_DIR}/guide_tapper)
foreach(file CMakeLists.txt main.cpp taps.txt)
  if(file STREQUAL "CMakeLists.txt")
    set(text "${tapper_cmake}")
  elseif(file STREQUAL "main.cpp")
    set(text "${tapper_main}")
  else()
    set(text "${tapper_taps}")
  endif()
  file(WRITE ${tapper_staged}/${file}.new "${text}")
  file(COPY_FILE ${tapper_staged}/${file}.new ${tapper_staged}/${file} ONLY_IF_DIFFERENT)
endforeach()
file(COPY ${tapper_staged}/CMakeLists.txt ${tapper_staged}/main.cpp ${tapper_staged}/taps.txt
     DESTINATION ${project_copy}/tapper)

# The guide's tapper CMake file as it stands, engine line and all, takes
# the engine's folder as a path relative to where cmake runs, too.
set(tapper_alone ${BUILD_DIR}/guide_tapper_alone)
file(REMOVE_RECURSE ${tapper_alone})
file(WRITE ${tapper_alone}/tapper/CMakeLists.txt "${guide_tapper_cmake}")
file(WRITE ${tapper_alone}/tapper/main.cpp "${tapper_main}")
file(MAKE_DIRECTORY ${tapper_alone}/tapper/resources)
file(RELATIVE_PATH engine_relative ${tapper_alone} ${ENGINE_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S tapper -B tapper/build -G ${GENERATOR}
                        -DKITE_ENGINE_DIR=${engine_relative} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
                WORKING_DIRECTORY ${tapper_alone} RESULT_VARIABLE relative_status OUTPUT_VARIABLE relative_out
                ERROR_VARIABLE relative_out)
check("${guide_file}'s tapper/CMakeLists.txt refused the engine's folder as ${engine_relative}:\n${relative_out}"
      relative_status EQUAL 0)
file(REMOVE_RECURSE ${tapper_alone})

# The guide's commands, in the folder that holds tapper/: its mkdir and
# ffmpeg (the sound) run as written; its cmake lines are this project's
# configure and build below; the program's line is kept for after the build.
string(REPLACE "\n" ";" command_lines "${tapper_commands}")
set(tapper_run "")
foreach(line IN LISTS command_lines)
  if(line STREQUAL "")
    continue()
  endif()
  separate_arguments(words UNIX_COMMAND "${line}")
  set(line_env "")
  list(GET words 0 command)
  while(command MATCHES "^[A-Za-z_][A-Za-z0-9_]*=")
    list(APPEND line_env "${command}")
    list(REMOVE_AT words 0)
    list(GET words 0 command)
  endwhile()
  if(command STREQUAL "mkdir" OR command STREQUAL "ffmpeg")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${line_env} ${words} WORKING_DIRECTORY ${project_copy}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    check("${guide_file}'s \"${line}\" failed (${status}; FFmpeg's ffmpeg comes with scripts/setup.sh):\n${out}"
          status EQUAL 0)
  elseif(command STREQUAL "cmake")
    if(line MATCHES " -S ")
      check("${guide_file} configures tapper without KITE_ENGINE_DIR: ${line}" line MATCHES " -DKITE_ENGINE_DIR=")
    endif()
  elseif(command STREQUAL "tapper/build/tapper")
    list(REMOVE_AT words 0)
    set(tapper_run ${line_env} ${BUILD_DIR}/tapper/tapper ${words})
  else()
    check("${guide_file}'s tapper commands hold one this test does not know: ${line}" FALSE)
  endif()
endforeach()
list(LENGTH tapper_run length)
check("${guide_file}'s tapper commands never run the program" length GREATER 0)
check("${guide_file}'s commands made no tapper/resources/tap.wav" EXISTS ${project_copy}/tapper/resources/tap.wav)

# An empty build type: the engine must not choose one for its parent, and
# unoptimised code without debug information builds fastest.
run(configure ${CMAKE_COMMAND} -S ${project_copy} -B ${BUILD_DIR} -G ${GENERATOR}
    -DKITE_ENGINE_DIR=${ENGINE_DIR} -DKITE_SANITIZE=${SANITIZE} -DCMAKE_BUILD_TYPE=
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
check("configuring the consumer failed:\n${configure_output}" configure_status EQUAL 0)
run(build ${CMAKE_COMMAND} --build ${BUILD_DIR} -j ${JOBS})
check("building the consumer failed:\n${build_output}" build_status EQUAL 0)

check("the build did not copy resources/ beside the program" EXISTS ${BUILD_DIR}/Resources/picture.png)
check("the build did not copy tapper's resources/ beside it" EXISTS ${BUILD_DIR}/tapper/Resources/tap.wav)

# The screenshot checker, a small libpng program of its own.
run(checker_configure ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/framecheck -B ${BUILD_DIR}/frame_check_build
    -G ${GENERATOR} -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
check("configuring frame_check failed:\n${checker_configure_output}" checker_configure_status EQUAL 0)
run(checker_build ${CMAKE_COMMAND} --build ${BUILD_DIR}/frame_check_build)
check("building frame_check failed:\n${checker_build_output}" checker_build_status EQUAL 0)
set(frame_check ${BUILD_DIR}/frame_check_build/frame_check)

# expect_colour(<prefix> <png> <box> r g b tolerance least): at least
# `least` pixels of the box ("x0 y0 x1 y1", GL pixels) near the colour.
function(expect_colour prefix png box r g b tolerance least)
  run(colour ${frame_check} ${png} ${box} ${r} ${g} ${b} ${tolerance} ${least})
  check("${prefix}: ${colour_output}" colour_status EQUAL 0)
endfunction()

set(program ${BUILD_DIR}/counter)
set(work ${BUILD_DIR}/run)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
# The program's data goes under this XDG_DATA_HOME, never the user's.
set(env ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${work}/xdg)

# tapper, run as the guide runs it, prints exactly what the guide shows:
# its lines for the taps, in order, and nothing else.
execute_process(COMMAND ${env} ${tapper_run} WORKING_DIRECTORY ${project_copy}
                RESULT_VARIABLE tapper_status OUTPUT_VARIABLE tapper_out ERROR_VARIABLE tapper_err)
check("${guide_file}'s tapper exited with ${tapper_status}:\n${tapper_out}${tapper_err}" tapper_status EQUAL 0)
string(FIND "${tapper_output}" "tap at " at)
check("${guide_file} shows no tap for tapper" NOT at EQUAL -1)
check("tapper printed\n${tapper_out}where ${guide_file} shows\n${tapper_output}(standard error:\n${tapper_err})"
      tapper_out STREQUAL tapper_output)

run(help ${env} ${program} --help)
check("--help exited with ${help_status}:\n${help_output}" help_status EQUAL 0)
expect_output(help "Usage: ${program} [options]")
expect_output(help "--frames=N")
expect_output(help "--touch-script=FILE")

run(unknown ${env} ${program} --offscreen --frmes=10)
check("an unknown argument exited with ${unknown_status}:\n${unknown_output}" unknown_status EQUAL 2)
expect_output(unknown "unknown argument \"--frmes=10\"")
expect_output(unknown "--help")

file(WRITE ${work}/taken "a file where the screenshot folder would be")
run(shots ${env} ${program} --offscreen --screenshots=${work}/taken)
check("an unusable screenshot folder exited with ${shots_status}:\n${shots_output}" shots_status EQUAL 1)
expect_output(shots "screenshots cannot be written into ${work}/taken")

# Positions in the script are points from the top left: at scale 2 the
# taps at (100, 50) and (284, 160) points reach the program at these pixels
# from the bottom left of the 1136 x 640 window.
set(args --offscreen --frames=60 --touch-script=${CONSUMER_DIR}/touches.txt
    --screenshots=${work}/shots --screenshot-every=60)
run(first ${env} ${program} ${args})
check("the run exited with ${first_status}:\n${first_output}" first_status EQUAL 0)
expect_touches(first 200 540 568 320)
expect_output(first "counter: frames=60 touches=2 taps=2 total=2 ")
check("no screenshot of the 60th frame:\n${first_output}" EXISTS ${work}/shots/frame_000060.png)
check("no settings in the program's data folder" EXISTS ${work}/xdg/counter/Documents/UserDefault.plist)
check("a data folder named after the engine" NOT EXISTS ${work}/xdg/kite)
string(REGEX MATCH "ticks=([0-9]+) updates=([0-9]+)" _ "${first_output}")
check("the repeating timer never fired:\n${first_output}" CMAKE_MATCH_1 GREATER 0)
check("the per-frame update never ran:\n${first_output}" CMAKE_MATCH_2 GREATER 0)
# The program's own timed action took its square to the end in half a second.
expect_output(first " slid=240,40")

# The picture and the label are on the screen where the program says it
# put them: the picture's yellow fills most of its box and its green frame
# shows; the label's white letters cover part of its box.
string(REGEX MATCH "counter: picture from ([0-9-]+),([0-9-]+) to ([0-9-]+),([0-9-]+)" _ "${first_output}")
check("the program did not say where its picture is:\n${first_output}" CMAKE_MATCH_COUNT EQUAL 4)
set(picture_box ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
math(EXPR picture_area "(${CMAKE_MATCH_3} - ${CMAKE_MATCH_1}) * (${CMAKE_MATCH_4} - ${CMAKE_MATCH_2})")
math(EXPR picture_least "${picture_area} / 2")
string(REGEX MATCH "counter: label from ([0-9-]+),([0-9-]+) to ([0-9-]+),([0-9-]+)" _ "${first_output}")
check("the program did not say where its label is:\n${first_output}" CMAKE_MATCH_COUNT EQUAL 4)
set(label_box ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
set(shot ${work}/shots/frame_000060.png)
expect_colour("the picture's yellow" ${shot} "${picture_box}" 250 200 40 12 ${picture_least})
expect_colour("the picture's green frame" ${shot} "${picture_box}" 40 200 120 12 500)
expect_colour("the label's letters" ${shot} "${label_box}" 255 255 255 24 300)
# ... and nowhere else: no yellow in the label's box.
run(stray ${frame_check} ${shot} ${label_box} 250 200 40 12 1)
check("the picture's yellow in the label's box: ${stray_output}" stray_status EQUAL 1)

# A resource folder without the picture stops the start, naming the folder
# on standard error as well as in the log.
file(MAKE_DIRECTORY ${work}/no_picture)
execute_process(COMMAND ${env} ${program} --offscreen --frames=10 --resources=${work}/no_picture
                RESULT_VARIABLE missing_status OUTPUT_VARIABLE missing_out ERROR_VARIABLE missing_err)
check("a resource folder without the picture exited with ${missing_status}" missing_status EQUAL 1)
foreach(stream missing_out missing_err)
  string(FIND "${${stream}}" "the resource folder ${work}/no_picture/ lacks the program's files (picture.png)" at)
  check("the missing picture is not named in ${stream}:\n${${stream}}" NOT at EQUAL -1)
endforeach()

run(second ${env} ${program} ${args})
check("the second run exited with ${second_status}:\n${second_output}" second_status EQUAL 0)
expect_output(second "counter: frames=60 touches=2 taps=2 total=4 ")

# A changed resource is copied beside the old copy and renamed over it, not
# written into it: a program still running from the old file (the engine
# maps PVR textures and uploads them later) keeps it whole. A hard link to
# the old copy shows which happened. The picture is put back afterwards, so
# the next run of this test finds the folder as the build left it.
set(copied ${BUILD_DIR}/Resources/picture.png)
set(source_picture ${project_copy}/resources/picture.png)
file(REMOVE ${work}/picture_before.png)
file(CREATE_LINK ${copied} ${work}/picture_before.png)
file(SHA256 ${copied} picture_hash)
file(APPEND ${source_picture} "changed")
file(SHA256 ${source_picture} changed_hash)
run(recopy ${CMAKE_COMMAND} --build ${BUILD_DIR} -j ${JOBS})
check("building after a resource changed failed:\n${recopy_output}" recopy_status EQUAL 0)
file(SHA256 ${copied} copied_hash)
check("the changed picture was not copied" copied_hash STREQUAL changed_hash)
file(SHA256 ${work}/picture_before.png kept_hash)
check("the copy was written into the old picture" kept_hash STREQUAL picture_hash)
file(GLOB leftovers ${BUILD_DIR}/Resources/*.tmp-*)
list(LENGTH leftovers leftover_count)
check("the copy left files behind: ${leftovers}" leftover_count EQUAL 0)
file(COPY_FILE ${CONSUMER_DIR}/resources/picture.png ${source_picture})
run(restore ${CMAKE_COMMAND} --build ${BUILD_DIR} -j ${JOBS})
file(SHA256 ${copied} restored_hash)
check("the picture was not put back:\n${restore_output}" restore_status EQUAL 0 AND restored_hash STREQUAL picture_hash)

file(REMOVE_RECURSE "${project_copy}")
message(STATUS "ConsumerTest: the consumer (KITE_SANITIZE=${SANITIZE}) builds and answers as documented")
