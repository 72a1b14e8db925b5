#pragma once
// Counts the casts the program's own code leaves to the runtime library's search of the class tree (a
// dynamic_cast that the compiler cannot answer itself), so that a test can check that a path that runs
// every frame makes none. The count covers every thread.

namespace testsupport {

// The searches made since the process started.
long dynamicCastSearches();

} // namespace testsupport
