// Texts of numbers and dates on the report page: pixel positions, the plot
// file's numbers, integers, shares, grouped thousands and UTC times. Every
// text is made here with integer arithmetic and std::to_chars, never with
// printf, so the page has the same bytes on every platform and in every
// locale. The texts are plain text (a share may read "<0.1%"): the markup
// writer escapes them.
//
// Capacity: a number's text fits in kNumberTextCap bytes, a date's in
// kDateTextCap, each with its terminator. Nothing here fails.
#pragma once

#include <cstdint>

constexpr int kNumberTextCap = 32;  // any text of a double or an int64 below, with its terminator
constexpr int kDateTextCap = 40;    // "-292277022657-01-27 08:29:52 UTC" and the terminator

// Writes `value` with at most `decimals` decimals (0..3), rounded half away
// from zero, trailing zeros dropped: 12.5, 170, -0.25. For pixel positions:
// a value beyond +-1e9 (or not a number) is written as +-1e9 (or 0). Writes
// a terminator and returns the length.
int TextFixed(double value, int decimals, char* out);

// Writes `value` as "%.7g" would in the C locale: seven significant digits,
// trailing zeros dropped, an exponent outside 1e-5 .. 1e7: 130.5098,
// 2.939394, 1e-05, 1.234568e+20. The plot file's numbers have seven
// significant digits, so this is their value in full.
int TextNumber(double value, char* out);

// Writes `value` as "%.<digits>g" would in the C locale (digits 1..17):
// TextNumber with `digits` significant digits.
int TextSignificant(double value, int digits, char* out);

// Writes a number of the JSON and the CSV: "%.17g", which reads back as
// the same double; for a value that is not finite nothing (length 0),
// which the JSON writes as null and the CSV as an empty field: neither
// ever holds "inf" or "nan".
int TextData(double value, char* out);

// Writes `value` >= 0 to two significant digits, trailing zeros kept:
// 6.3, 0.90, 0.0041, 12, 340; from 10^5 on or below 10^-4, "%.1e": 1.2e+05.
// Not a finite number: "inf" or "nan", which the caller words.
int TextTwoDigits(double value, char* out);

// Writes `value` to the decimal place of the second significant digit of
// its standard error `error` > 0, as TextTwoDigits writes the error, so that
// a number and its error read alike: -5.0 beside ±7.7, 0.5002 beside
// ±0.0025, 12 beside ±34 (none before the point). No "-0.0". Where the
// error is not a positive number, or would ask for more than 9 decimals or
// the value is beyond 1e15, TextNumber.
int TextToError(double value, double error, char* out);

// Writes `value` with exactly `decimals` (0..6) decimals, trailing zeros
// kept: an R-hat as 1.010. A value beyond 1e15 (or not a number) is written
// as "inf" (or "nan"), which the caller words.
int TextDecimals(double value, int decimals, char* out);

// Writes the shortest text that reads back as `value` exactly: 0.1, 1e+20.
int TextShortest(double value, char* out);

// Writes an integer in decimal.
int TextInt(int64_t value, char* out);

// Writes "12,345,678": an integer with its thousands marked.
int TextGrouped(int64_t value, char* out);

// Writes "30.6%", the share of `part` in `whole` (0 <= part <= whole,
// whole below 2^52) rounded half up to tenths of a percent in integer
// arithmetic; "<0.1%" for a share above zero that rounds to zero; an en
// dash when the whole is 0.
int TextShare(int64_t part, int64_t whole, char* out);

// Writes "2024-05-01 12:34:56 UTC" for `seconds` since 1970-01-01 00:00
// UTC: the proleptic Gregorian calendar, in integer arithmetic.
int TextUtc(int64_t seconds, char* out);
