// The cloud work the worker thread runs: one pass over the account's saves
// and the owner's project archive sync.
#pragma once
#include <string>

// Brings this PC's saves and the account's cloud saves into agreement, or
// lists the conflicts. True when it ended (or stopped for the hold) without
// an error; sets again (never clears it) when something changed meanwhile
// or a save must be tried again.
bool CloudSyncPass(const std::string& username, const std::string& token, bool& again);

// Keeps the owner's Documents\PelvaneBall.zip in the cloud; the outcome is
// the project status text.
void CloudSyncProject(const std::string& token);

// The worker thread's body (runs for the life of the process).
void CloudWorker();
