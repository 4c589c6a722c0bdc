// The intro's sound operations called by the main sequence, in the order of first use.
#pragma once

#include "intro/sound/bank.h"
#include "intro/sound/music.h"
#include "intro/sound/song.h"
#include "intro/sound/voice.h"
