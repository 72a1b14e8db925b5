#pragma once
// The engine's console line and alert box. GELog prints "Engine: " and the formatted message to
// standard output; GEMessageBox never blocks: on this host it prints "[title] message" to stderr.

namespace ge {

// Longest message GELog prints; longer output is cut.
constexpr int kMaxLogLength = 16 * 1024;

void GELog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows an alert with a title and a message; a null title or message stays empty.
void GEMessageBox(const char* message, const char* title);

} // namespace ge
