// The pattern cache file: its identification, where it is found, and reading its
// records on any stream (a fuzzer's fmemopen).
#pragma once
#include <cstdio>

#include "platform/gdi.h"
#include "platform/types.h"

// The identification at the start of the file, stored with its NUL.
extern const char* const KVLID;

// Opens an existing pattern file; leaves in file the path of the last candidate tried.
FILE* GetKVLFile(char* file);

// The pixel bytes of the largest record a reader takes: a canvas-sized frame.
inline constexpr std::size_t kMaxRecordPixelBytes = 52 * 400;

// Reads the next frame record: its description into bm and its pixel rows into
// bits (room for kMaxRecordPixelBytes). False, having read no more than a
// well-formed record's bytes, when the record is cut short or not well formed
// (one plane, one bit per pixel, at most the canvas size, rows of 2 x ceil(width
// / 16) bytes).
bool ReadPatternRecord(FILE* in, BITMAP* bm, BYTE* bits);
