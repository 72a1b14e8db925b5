#pragma once
// The content build's batch run of a tool: one process makes the outputs of many sources and stores
// each in the data folder itself, so the build starts one process per batch rather than a few per
// source. Every tool is called either for one source, `name <arguments>`, or for a batch,
// `name --batch <list>`.
//
// The list file holds one source a line, its fields separated by tabs: the source, then for each of
// its outputs the plain file the tool writes, the data-folder file made from it, and how that file is
// stored ("encoded" with the game's asset substitution, or "plain", copied as it is):
//   <source> TAB <plain> TAB <data> TAB encoded|plain [TAB <plain> TAB <data> TAB encoded|plain]...

#include <functional>
#include <string>
#include <vector>

namespace tools {

// Makes the outputs of one source: given the source and its plain outputs, as on the single-source
// command line; returns the exit status (0 made).
using MakeOne = std::function<int(const std::vector<std::string>& arguments)>;

// Writes `data` from the file `plain`: encoded with the game's asset substitution or copied as it is.
// False, reported, when either file fails; nothing is left at `data` then.
bool storeOutput(const std::string& plain, const std::string& data, bool encoded);

// How a batch's sources share the tool's process. Together: one after another in this process, for a
// tool whose output depends on nothing but its source. Apart: each in a child process forked from this
// one, for a tool over library state that lives as long as the process (the counter that names the
// unnamed objects of descriptions runs across every file read), so that each source gives the bytes of
// its single-source run. A fork under the sanitizers costs tens of milliseconds.
enum class Sources { Together, Apart };

// Runs `make` for every line of the list file and stores each output it made. A source whose run
// fails (or whose line is malformed) is named on standard error and leaves none of its outputs; the
// others are still made. Returns 0 when every source was made, 1 otherwise.
int runBatch(const char* name, const std::string& listPath, const MakeOne& make, Sources sources);

// The whole run of a tool: a batch for `--batch <list>`, otherwise `make` over the arguments.
int runTool(const char* name, int argc, char** argv, const MakeOne& make, Sources sources);

} // namespace tools
