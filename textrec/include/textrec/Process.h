// What every program of the suite does first thing in main(), before it
// opens any file.
#pragma once

namespace orvanta::textrec {

// Makes the process safe to write files from:
// - a standard descriptor (0 standard input, 1 standard output, 2 standard
//   error) that is closed is opened on /dev/null. A program started with
//   standard error closed would otherwise give the number 2 to the first
//   file it opens, and every message meant for standard error would land in
//   that file;
// - a file-size limit (`ulimit -f`) no longer kills the process in the
//   middle of a line: SIGXFSZ is caught by a handler that does nothing, so
//   the write that crosses the limit fails (EFBIG) and is reported like a
//   full disk, with the file cut back to whole lines. The signal is caught
//   rather than ignored because an ignored signal stays ignored in the
//   programs this one starts; a caught one is back to its default there.
// When /dev/null cannot be opened the process ends at once with status 127:
// nothing it wrote could be trusted to go where it is meant.
void prepareProcess();

}  // namespace orvanta::textrec
