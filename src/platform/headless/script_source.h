// Where the headless host's script lines come from. A --keys text and a
// script in a regular file are checked whole before anything runs and then
// given a line at a time (a file is held as its text only, at most
// SCRIPT_FILE_MAX bytes). A script from anything else (standard input that
// is a pipe or a terminal, a FIFO, a device) is read and checked one line at
// a time as the run takes it, so an endless stream runs in bounded memory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/headless/script.h"

// The largest script file read whole.
constexpr size_t SCRIPT_FILE_MAX = size_t{256} << 20;

// One script source in the order given on the command line, with the name
// it came from for error messages.
struct ScriptSource {
    std::string name;   // "--keys", "stdin" or the script file's name
    std::string text;   // the --keys text
    bool keys = false;  // true: a --keys text, where ";" outside quotes also ends a line
    std::string path;   // a --script file ("-": standard input)
};

// Opens every source in order and checks the whole ones; false with `error`
// set to one line when a source can not be read or holds an error. The
// sources must stay alive until scripts_close.
bool scripts_open(const std::vector<ScriptSource>& sources, std::string* error);

enum class ScriptNext { line, end, error };
// The next line that has steps. `error` is set (one line naming the source
// and line) when a streamed line is bad or can not be read.
ScriptNext scripts_next(ScriptLine* line, std::string* error);
// True when a source is standard input read as a stream.
bool scripts_stream_stdin();

// Closes the streams and forgets every source.
void scripts_close();
