// UTF-8 and UTF-16, converted both ways: the Windows part of the platform
// layer takes names and console texts as UTF-16, every room above it keeps
// byte strings (UTF-8 on Windows). Plain code, no operating-system call, so
// the same functions are tested natively.
//
// Neither function fails: what is not a character becomes U+FFFD (a broken
// or overlong UTF-8 sequence, an encoded surrogate, a byte that starts
// nothing; a UTF-16 surrogate without its partner). Both write at most
// `cap` units and say how many they wrote; an output of the sizes stated
// below always takes the whole input.
#pragma once

#include <cstddef>

// What Utf8Decode gives for bytes that are no character.
constexpr char32_t kUtf8Broken = 0xffffffff;

// Decodes the UTF-8 character at text[*pos] (*pos < len) and advances *pos
// past it. Where the bytes there are no character (a broken or overlong
// sequence, an encoded surrogate, a byte that starts nothing), returns
// kUtf8Broken and advances past the longest start of a sequence that broke
// off, one byte at least: every byte skipped so is one that starts nothing.
char32_t Utf8Decode(const char* text, size_t len, size_t* pos);

// The UTF-16 units of the UTF-8 bytes text[0 .. len) into out[0 .. cap).
// Each broken sequence (its longest start that could still have been a
// character, or one byte) gives one U+FFFD. Never more units than bytes:
// cap = len is enough. Returns the number of units written.
size_t Utf16FromUtf8(const char* text, size_t len, char16_t* out, size_t cap);

// The console's form of the UTF-8 text[0 .. len): UTF-16 as above, each
// "\n" as CR LF (as a text stream writes it), into out[0 .. cap), as many
// whole characters as fit (cap >= 2 takes one at least). Sets *used to the
// bytes taken; returns the number of units written.
size_t Utf16ForConsole(const char* text, size_t len, char16_t* out, size_t cap, size_t* used);

// The UTF-8 bytes of the UTF-16 units text[0 .. len) into out[0 .. cap).
// A surrogate pair gives 4 bytes, every other unit at most 3: cap = 3 * len
// is enough. Returns the number of bytes written; a character that does not
// fit whole ends the output.
size_t Utf8FromUtf16(const char16_t* text, size_t len, char* out, size_t cap);

// The number of bytes Utf8FromUtf16 gives for text[0 .. len) with room for
// all: the UTF-8 length of a UTF-16 text, measured without writing it.
size_t Utf8LengthOfUtf16(const char16_t* text, size_t len);
