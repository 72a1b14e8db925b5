/*
 * Turns a tab-separated list of sources into stored data files, one line at a time, or passes a
 * single source's arguments straight to the tool's own callback. Each line is parsed into a job,
 * the callback writes the job's plain files, and these are then read back and stored as data
 * files. That work runs either in this process or in a forked child, which reports back only
 * through its exit status. A failed job has its files deleted by the calling process, and the loop
 * goes on to the next line.
 */
#include "ContentBatch.h"

#include "AssetCodec.h"
#include "ToolFiles.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {

namespace {

struct StoredOutput {
    std::string plain;
    std::string data;
    bool encoded = true;
};

struct Job {
    std::string source;
    std::vector<StoredOutput> outputs;
};

// Empty fields are kept: "a", two tabs, "b" gives three fields, the middle one empty. The result
// has at least one field, even for an empty line, so callers may read the first unchecked.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// One line of the list; false, reported, when it is not a source followed by whole outputs.
bool parseJob(const std::string& listPath, size_t lineNumber, const std::string& line, Job* job) {
    const std::vector<std::string> fields = splitFields(line);
    // One source plus three fields per output: 4, 7 or 10 fields pass, while 6 fail because 5 is
    // not a multiple of 3. A trailing tab adds an empty field and so fails too.
    bool valid = fields.size() >= 4 && (fields.size() - 1) % 3 == 0 && !fields[0].empty();
    // Set even when the line is invalid, because runBatch names the source in its failure message.
    job->source = fields[0];
    for (size_t i = 1; valid && i + 2 < fields.size(); i += 3) {
        const std::string& store = fields[i + 2];
        valid = !fields[i].empty() && !fields[i + 1].empty() && (store == "encoded" || store == "plain");
        job->outputs.push_back({fields[i], fields[i + 1], store == "encoded"});
    }
    if (!valid) {
        std::fprintf(stderr, "%s:%zu: expected <source> then <plain> <data> encoded|plain for each output\n",
                     listPath.c_str(), lineNumber);
    }
    return valid;
}

void removeOutputs(const Job& job) {
    for (const StoredOutput& output : job.outputs) {
        std::remove(output.plain.c_str());
        std::remove(output.data.c_str());
    }
}

bool makeAndStore(const Job& job, const MakeOne& make) {
    std::vector<std::string> arguments{job.source};
    for (const StoredOutput& output : job.outputs) {
        arguments.push_back(output.plain);
    }
    // The callback sees only the source and the plain paths; the first failure stops the storing,
    // and runBatch then removes what was already stored.
    bool made = make(arguments) == 0;
    for (size_t i = 0; made && i < job.outputs.size(); ++i) {
        made = storeOutput(job.outputs[i].plain, job.outputs[i].data, job.outputs[i].encoded);
    }
    return made;
}

// makeAndStore in a child process, which starts from this process's state: see Sources::Apart.
bool makeInChild(const Job& job, const MakeOne& make) {
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "cannot start a process for %s: %s\n", job.source.c_str(), std::strerror(errno));
        return false;
    }
    if (child == 0) {
        const bool made = makeAndStore(job, make);
        // _exit does not flush stdio, so the child's messages would be lost without this.
        std::fflush(stdout);
        std::fflush(stderr);
        // Straight out: the parent's state (and its leak check) is not the child's to wind up.
        _exit(made ? 0 : 1);
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR means wait again.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "lost the process for %s: %s\n", job.source.c_str(), std::strerror(errno));
            return false;
        }
    }
    // A child killed by a signal has not exited normally and counts as failed, whatever it had
    // written.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool storeOutput(const std::string& plain, const std::string& data, bool encoded) {
    std::string bytes;
    if (!readFile(plain, bytes)) {
        return false;
    }
    if (encoded) {
        auto* raw = reinterpret_cast<unsigned char*>(bytes.data());
        GK::encodeAssetBytes(raw, raw, bytes.size());
    }
    return writeFile(data, bytes);
}

int runBatch(const char* name, const std::string& listPath, const MakeOne& make, Sources sources) {
    std::string list;
    if (!readFile(listPath, list)) {
        return 1;
    }
    int failed = 0;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        const std::string line = list.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines are skipped, so reported numbers match the list file.
        ++lineNumber;
        if (line.empty()) {
            continue;
        }
        Job job;
        const bool parsed = parseJob(listPath, lineNumber, line, &job);
        bool made = parsed;
        if (parsed) {
            made = sources == Sources::Apart ? makeInChild(job, make) : makeAndStore(job, make);
        }
        if (!made) {
            if (parsed) {
                removeOutputs(job);
            }
            std::fprintf(stderr, "%s: %s not made\n", name, job.source.c_str());
            ++failed;
        }
    }
    if (failed > 0) {
        std::fprintf(stderr, "%s: %d of the sources in %s not made\n", name, failed, listPath.c_str());
    }
    return failed > 0 ? 1 : 0;
}

int runTool(const char* name, int argc, char** argv, const MakeOne& make, Sources sources) {
    if (argc == 3 && std::strcmp(argv[1], "--batch") == 0) {
        return runBatch(name, argv[2], make, sources);
    }
    return make(std::vector<std::string>(argv + 1, argv + argc));
}

} // namespace tools
