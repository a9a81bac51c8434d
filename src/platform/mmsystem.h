// Multimedia: asynchronous WAVE playback.
#pragma once
#include "platform/types.h"

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_LOOP 0x0008

// Plays a WAVE file (null: stops the sound playing). The call never waits for the
// file: it is opened and decoded in the background, so a file that cannot be
// played is found out later. The result is therefore TRUE for every asynchronous
// or looping start once a sound player exists, and for SND_SYNC whether the file
// itself played.
BOOL sndPlaySound(LPCSTR soundName, UINT flags);
