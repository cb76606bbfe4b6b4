// Where --help's last line sends the reader: the manual that comes with
// this build (manual_place_posix.cpp, ...).
#pragma once

extern const char kManualPlace[];
