// --help's lines that differ by platform, each from the platform's own file
// (platform_help_posix.cpp, ...); the rest of the text is shared.
#pragma once

// After "in DIRECTORY or else in the current directory": how DIRECTORY is
// written, ending in the line break or the space before the next sentence.
extern const char kHelpDirectory[];
// What --show's characters are on this platform's screen.
extern const char kHelpShowCharacters[];
// How the test page reaches a printer here.
extern const char kHelpToPrinter[];
// Where --help's last line sends the reader: the manual that comes with
// this build.
extern const char kManualPlace[];
