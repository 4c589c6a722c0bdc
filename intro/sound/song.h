// The built-in song, a ROL file image: its mode and, per voice, the note and
// timbre tracks, read in place. Every read of the walk stays inside the
// image: where the image ends, the voice being walked keeps what was whole
// and the voices after it have empty tracks.
#pragma once

namespace intro {

struct Intro;

void ParseSong(Intro& intro);
// Replaces each timbre event's instrument name by a reference to its bank
// record. Runs once: it overwrites the names it looks up.
void ResolveTimbres(Intro& intro);

}  // namespace intro
