# Each audio test executable runs with an OpenAL Soft output of its own,
# chosen through ALSOFT_DRIVERS and an ALSOFT_CONF file written here:
#   decode, engine     the null output (mixes in real time, nothing kept)
#   wave               the wave writer: 44.1 kHz stereo float, no dither or
#                      limiter, so the tests read back what was mixed
#   nodevice           the wave writer without a file: no device opens
#   sources8           the null output allowing 8 sources
#   ending             the null output
set(KITE_AUDIO_TEST_OUT ${CMAKE_CURRENT_BINARY_DIR}/audio)
file(MAKE_DIRECTORY ${KITE_AUDIO_TEST_OUT})
set(KITE_AUDIO_CONF_COMMON
  "[general]\nchannels = stereo\nsample-type = float32\nfrequency = 44100\ndither = false\noutput-limiter = false\nhrtf = false\n")

file(WRITE ${KITE_AUDIO_TEST_OUT}/null.conf "${KITE_AUDIO_CONF_COMMON}")
file(WRITE ${KITE_AUDIO_TEST_OUT}/wave.conf
  "${KITE_AUDIO_CONF_COMMON}[wave]\nfile = ${KITE_AUDIO_TEST_OUT}/wave-output.wav\n")
file(WRITE ${KITE_AUDIO_TEST_OUT}/nodevice.conf "${KITE_AUDIO_CONF_COMMON}[wave]\n")
file(WRITE ${KITE_AUDIO_TEST_OUT}/sources8.conf "${KITE_AUDIO_CONF_COMMON}sources = 8\n")

function(kite_audio_test_output test driver conf)
  if(TEST ${test})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "ALSOFT_DRIVERS=${driver}" "ALSOFT_CONF=${KITE_AUDIO_TEST_OUT}/${conf}.conf" ${ARGN})
  endif()
endfunction()

kite_audio_test_output(test_audio_decode null null)
kite_audio_test_output(test_audio_engine null null)
kite_audio_test_output(test_audio_wave wave wave "KITE_AUDIO_WAVE_OUTPUT=${KITE_AUDIO_TEST_OUT}/wave-output.wav")
kite_audio_test_output(test_audio_nodevice wave nodevice)
kite_audio_test_output(test_audio_sources8 null sources8)
kite_audio_test_output(test_audio_ending null null)
