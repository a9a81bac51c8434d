// The pattern cache file: its identification and where it is found.
#pragma once
#include <cstdio>

// The identification at the start of the file, stored with its NUL.
extern const char* const KVLID;

// Opens an existing pattern file; leaves in file the path of the last candidate tried.
FILE* GetKVLFile(char* file);
