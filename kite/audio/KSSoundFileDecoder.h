// Sound-file decoding for effects: a whole file into one block of 8- or
// 16-bit PCM that OpenAL takes as it is (at most two channels).
//
// KSDecodeSoundFile picks the reader by extension: ".wav" in any case, or no
// extension at all, takes the PCM reader, which keeps little-endian 8- or
// 16-bit PCM as stored (signed 8-bit samples become the unsigned ones
// OpenAL expects); every other name takes the converting reader, which
// decodes any allowed format into signed 16-bit samples.
//
// The block grows as samples arrive, never by a header's claim. A file that
// would give more than kKSMaxEffectBytes, more than two channels or no rate
// fails. A PCM file cut short keeps its whole frames; the converting reader
// fails on any read or decode error. Every failure writes one log line per
// path for the life of the process (the caller may retry; the line is not
// repeated).
//
// Ownership: the result is the caller's. Safe to call from several threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite {

// The largest effect decoded into memory: 64 MiB of PCM.
constexpr size_t kKSMaxEffectBytes = 64u * 1024u * 1024u;

struct KSDecodedSound {
    std::vector<uint8_t> data;
    // An OpenAL format (KSAudioTypes.h): mono or stereo, 8 or 16 bits.
    int format = 0;
    int frequency = 0;
};

// False (with the one log line) when the file cannot be decoded; `out` is
// then empty.
bool KSDecodeSoundFile(const std::string& path, KSDecodedSound& out);
bool KSReadPcmSoundFile(const std::string& path, KSDecodedSound& out);
bool KSConvertSoundFile(const std::string& path, KSDecodedSound& out);

// True when KSDecodeSoundFile hands this path to the PCM reader.
bool KSUsesPcmReader(const std::string& path);

// Forgets which paths were logged (tests).
void KSResetSoundFileLogForTesting();

} // namespace kite
