// Sound effects and music, mixed under a limiter so that the output never
// reaches full scale (platform/limiter.h). Without a sound device
// (StartLibrary could not open one) the game is silent: every call returns
// at once and plays nothing; no other device is tried. LoadSoundFile and
// PlaySoundHandle then answer as they do with sound, PlayMusicFile from the
// file alone (below). Sound never stops the game.
#pragma once

// Loads a WAV file with `buffers` play buffers (the game asks for 3).
// Returns a handle, or -1 for a missing or unreadable WAV (also when
// silent). The third argument is unused (pass -1).
int LoadSoundFile(const char* path, int buffers, int unused);
// Plays the effect from its start on the handle's next play buffer in turn,
// stopping that buffer first, and returns at once. playType 1 = background,
// fromStart 1 = from the beginning. An invalid handle does nothing.
int PlaySoundHandle(int handle, int playType, int fromStart);
// Stops any music, then plays the MP3 file: playType 3 loops, 1 plays once.
// -1 when the file cannot be played (when silent: missing, unreadable,
// empty or not a regular file; nothing is decoded).
int PlayMusicFile(const char* path, int playType);
int StopMusicPlayback();
