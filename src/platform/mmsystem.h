// Multimedia: asynchronous WAVE playback.
#pragma once
#include "platform/types.h"

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_LOOP 0x0008

BOOL sndPlaySound(LPCSTR soundName, UINT flags);
