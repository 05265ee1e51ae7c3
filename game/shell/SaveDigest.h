// The save digest: the lower-case hexadecimal SHA-1 of a text followed by a
// salt. The game stores it beside the progress it covers, so that values
// edited outside the game are noticed at the next load. It guards against
// casual edits only; the salt is compiled in, never stored or logged, and
// never changes (a new salt would reset every player's progress).
//
// Ownership: every digest is written into one process-wide buffer
// (hashedString); a returned pointer stays valid until the next digest is
// computed. Main thread only.
#pragma once

// Bytes of the digest buffer: 40 hexadecimal digits and a terminating zero.
constexpr int kHashedStringSize = 41;

// SHA-1 (FIPS 180-1) of the text's bytes immediately followed by the salt's
// (no separator, no terminating zero), as 40 lower-case hexadecimal digits,
// first byte first. Returns the digest buffer, or null (logged) when the
// hash could not be set up (out of memory).
const char* HashString(const char* text, const char* salt);

// HashString with the game's own save salt.
const char* HashSaveDigestText(const char* text);
