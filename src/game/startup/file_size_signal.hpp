#pragma once
// A write past the process's file-size limit raises a signal whose default
// action ends the program, unsaved game and all. With the signal ignored the
// write fails with "File too large" instead, and the game reports it as it
// reports a full disk. Systems without such a signal need nothing.

namespace kelbo::game {

// Called once at the start, before any file is written.
void ignore_file_size_signal();

}  // namespace kelbo::game
